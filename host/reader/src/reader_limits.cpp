/*
 * Reads the reader process's CPU and memory limits from the environment once, falling back to the
 * defaults of ReaderLimits, and puts them in words for the user.
 */
#include "qbhost/reader/reader_limits.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qbhost::pd {
namespace {

// The positive whole number in the variable, or fallback (said on stderr when the value is bad).
long long setting(const char* name, long long fallback, long long ceiling) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // A trailing non-digit ("20s"), zero, a negative number or a value above ceiling is rejected;
    // on overflow strtoll gives LLONG_MAX, which is above ceiling and so is rejected too.
    if (*end != '\0' || value <= 0 || value > ceiling) {
        std::fprintf(stderr, "%s=%s is not a whole number from 1 to %lld; %lld holds\n", name,
                     text, ceiling, fallback);
        return fallback;
    }
    return value;
}

}  // namespace

const ReaderLimits& readerLimits() {
    // As a function-local static, the environment is read on the first call only, and later
    // changes to it are not seen.
    static const ReaderLimits limits = [] {
        ReaderLimits read;
        read.cpuSeconds = setting("QB_READER_CPU_SECONDS", read.cpuSeconds, 1000000);
        read.memoryMiB = setting("QB_READER_MEMORY_MIB", read.memoryMiB, 1 << 24);
        return read;
    }();
    return limits;
}

std::string cpuLimitReason(const ReaderLimits& limits) {
    return "it takes more than " + std::to_string(limits.cpuSeconds) + " s of CPU";
}

std::string memoryLimitReason(const ReaderLimits& limits) {
    // For example, 1024 MiB reads as "1 GiB", while 1536 MiB stays "1536 MiB".
    const std::string amount = limits.memoryMiB % 1024 == 0
                                   ? std::to_string(limits.memoryMiB / 1024) + " GiB"
                                   : std::to_string(limits.memoryMiB) + " MiB";
    return "it needs more than " + amount + " of memory";
}

}  // namespace qbhost::pd
