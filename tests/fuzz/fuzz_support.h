// Shared set-up of the fuzz targets: one scratch folder for the whole process (removed at exit)
// that HOME, TMPDIR, the registry, the key store of the data protection and the plug-in's
// current folder point into, so that no input ever reaches the user's own files; a seeded
// random source (seeded_random.h); the check that turns a broken property into a crash that
// libFuzzer reports and keeps as an input file; and the hang catch, which every input of a target
// runs under (fuzz_support.cpp wraps the targets' entry): an input that takes more than 30 s of
// the process's CPU time ends with a message that names it a hang, and is kept as a crash file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qbfuzz {

// Seeds the random source, makes the scratch folder and points the environment into it; call
// once, first.
void PrepareProcess();
// The scratch folder's path followed by "/" and name.
std::string ScratchPath(const std::string& name);

void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size);

// Prints what broke and aborts.
[[noreturn]] void Fail(const std::string& what);

}  // namespace qbfuzz
