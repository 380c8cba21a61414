#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "scratch_dir.h"
#include "seeded_random.h"
#include "win/file_system.h"
#include "win/ui_automation.h"

namespace qbfuzz {
namespace {

std::unique_ptr<qbtest::ScratchDir> scratch;  // removed with its contents at exit

}  // namespace

void PrepareProcess() {
    UseSeededRandom();
    // Every input writes files: in memory where the machine has a memory file system.
    if (access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
    scratch = std::make_unique<qbtest::ScratchDir>();
    setenv("HOME", ScratchPath("").c_str(), 1);
    setenv("TMPDIR", ScratchPath("").c_str(), 1);
    setenv("QB_REGISTRY_FILE", ScratchPath("registry").c_str(), 1);
    setenv("QB_PROTECT_KEY_FILE", ScratchPath("protect.key").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The plug-in's current folder is the scratch folder, whose path is as long on every
    // machine: the folder the stage runs in (the clone's) would change the lengths of the
    // default paths the targets work on, and with them the coverage.
    win::testing::SetCurrentDirectoryOverride(scratch->path().c_str());
    win::automation::SetQuiet(true);
}

std::string ScratchPath(const std::string& name) { return *scratch / name; }

void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(data, 1, size, file) == size;
    if (!file || std::fclose(file) != 0 || !written) Fail("cannot write " + path);
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

}  // namespace qbfuzz
