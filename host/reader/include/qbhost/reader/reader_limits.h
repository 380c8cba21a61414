// What the PDF reader process may spend on one request (opening a document, reading a page's
// words, drawing a page): CPU time and address space, enforced by the kernel on the process
// (RLIMIT_CPU per request, RLIMIT_AS for its life). A request that passes either ends the
// process; the host reports the page as not read with the reason in words.
// Settable by QB_READER_CPU_SECONDS (whole seconds, default 20) and QB_READER_MEMORY_MIB (MiB,
// default 1024); a value that is not a positive whole number is reported on stderr and the
// default holds. Read by the host (for the reasons' texts) and by the reader process (to apply).
#pragma once

#include <string>

namespace qbhost::pd {

struct ReaderLimits {
    long long cpuSeconds = 20;
    long long memoryMiB = 1024;
};

// The limits of this process's environment (read once).
const ReaderLimits& readerLimits();

// The reasons a page is not read, as the user reads them after "the text of page N is not read:".
std::string cpuLimitReason(const ReaderLimits& limits);     // "it takes more than 20 s of CPU"
std::string memoryLimitReason(const ReaderLimits& limits);  // "it needs more than 1 GiB of memory"
inline constexpr char kReaderCrashReason[] = "the PDF reader crashed on it";

// The reader process's exit status when an allocation failed (the memory limit).
inline constexpr int kReaderOutOfMemoryStatus = 86;

}  // namespace qbhost::pd
