// The machine's memory status: the stand-in for GlobalMemoryStatus, read from /proc/meminfo
// (available physical memory is MemAvailable). Tests can set the figure it reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "win/windows_types.h"

struct MEMORYSTATUS {
    DWORD dwLength = sizeof(MEMORYSTATUS);
    DWORD dwMemoryLoad = 0;     // percent of physical memory in use
    std::size_t dwTotalPhys = 0;
    std::size_t dwAvailPhys = 0;
    std::size_t dwTotalPageFile = 0;
    std::size_t dwAvailPageFile = 0;
    std::size_t dwTotalVirtual = 0;
    std::size_t dwAvailVirtual = 0;
};

void GlobalMemoryStatus(MEMORYSTATUS* status);

namespace win::testing {
// Makes GlobalMemoryStatus report this much available physical memory; nullopt: the real figure.
void SetAvailablePhysicalMemory(std::optional<std::uint64_t> bytes);
}  // namespace win::testing
