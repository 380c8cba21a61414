#include "win/memory_status.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::optional<std::uint64_t> g_availableOverride;

// A /proc/meminfo figure in bytes, or 0 when it is not there.
std::uint64_t MemInfoBytes(const std::string& text, const std::string& key) {
    const auto at = text.find("\n" + key + ":");
    if (at == std::string::npos) return 0;
    std::istringstream line(text.substr(at + key.size() + 2));
    std::uint64_t kib = 0;
    line >> kib;
    return kib * 1024;
}

}  // namespace

void GlobalMemoryStatus(MEMORYSTATUS* status) {
    if (!status) return;
    std::ifstream in("/proc/meminfo");
    std::stringstream content;
    content << "\n" << in.rdbuf();
    const std::string text = content.str();
    *status = MEMORYSTATUS{};
    status->dwTotalPhys = MemInfoBytes(text, "MemTotal");
    status->dwAvailPhys = g_availableOverride ? *g_availableOverride : MemInfoBytes(text, "MemAvailable");
    status->dwTotalPageFile = status->dwTotalPhys + MemInfoBytes(text, "SwapTotal");
    status->dwAvailPageFile = status->dwAvailPhys + MemInfoBytes(text, "SwapFree");
    if (status->dwTotalPhys > 0 && status->dwAvailPhys <= status->dwTotalPhys)
        status->dwMemoryLoad = static_cast<DWORD>(100 - status->dwAvailPhys * 100 / status->dwTotalPhys);
}

namespace win::testing {
void SetAvailablePhysicalMemory(std::optional<std::uint64_t> bytes) { g_availableOverride = bytes; }
}  // namespace win::testing
