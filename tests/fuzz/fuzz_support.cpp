#include "fuzz_support.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "scratch_dir.h"
#include "seeded_random.h"
#include "win/file_system.h"
#include "win/ui_automation.h"

namespace qbfuzz {
namespace {

std::unique_ptr<qbtest::ScratchDir> scratch;  // removed with its contents at exit

// The hang catch counts processor time, which a busy machine does not stretch: an input that
// takes more than this much CPU time of the whole process (all its threads) is a hang.
constexpr int kHangCpuSeconds = 30;

timer_t hangTimer;
bool hangTimerMade = false;
char hangMessage[80];
std::size_t hangMessageLength = 0;

// Runs on the timer's signal, in any thread: says why, then aborts, which libFuzzer reports as
// a deadly signal, keeping the input as a crash file.
void OnHang(int) {
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, hangMessage, hangMessageLength);
    std::abort();
}

[[noreturn]] void FailHangTimer(const char* what) {
    Fail(std::string("cannot ") + what + " the CPU-time timer of the hang catch: " +
         std::strerror(errno));
}

void MakeHangTimer() {
    hangMessageLength = static_cast<std::size_t>(
        std::snprintf(hangMessage, sizeof hangMessage,
                      "fuzz: hang: the input has taken more than %d s of CPU time\n",
                      kHangCpuSeconds));
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnHang;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGXCPU, &action, nullptr) != 0) FailHangTimer("handle the signal of");
    sigevent event;
    std::memset(&event, 0, sizeof event);
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGXCPU;
    if (timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &hangTimer) != 0) FailHangTimer("make");
    hangTimerMade = true;
}

// Starts the timer for that many seconds of CPU time from now; 0 stops it.
void SetHangTimer(int seconds) {
    itimerspec setting;
    std::memset(&setting, 0, sizeof setting);
    setting.it_value.tv_sec = seconds;
    if (timer_settime(hangTimer, 0, &setting, nullptr) != 0) FailHangTimer("set");
}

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

// Every input of every target comes through here: the fuzz build links with
// --wrap=LLVMFuzzerTestOneInput, so libFuzzer's calls of a target's entry reach this function,
// which runs the target's own (__real_) under the hang catch.
extern "C" int __real_LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int __wrap_LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!qbfuzz::hangTimerMade) qbfuzz::MakeHangTimer();
    qbfuzz::SetHangTimer(qbfuzz::kHangCpuSeconds);
    const int result = __real_LLVMFuzzerTestOneInput(data, size);
    qbfuzz::SetHangTimer(0);
    return result;
}
