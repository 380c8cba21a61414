#include "win/memory_status.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string_view>

namespace {

std::optional<std::uint64_t> g_availableOverride;

// /proc/meminfo as it stands now, in buf; empty when it cannot be read. The plug-in asks after
// every output file of a long run: the file stays open, and each read from its start gives the
// figures of that moment.
std::string_view ReadMemInfo(char* buf, std::size_t size) {
    static const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::size_t length = 0;
    while (length < size) {
        const ssize_t got = ::pread(fd, buf + length, size - length, static_cast<off_t>(length));
        if (got <= 0) break;
        length += static_cast<std::size_t>(got);
    }
    return {buf, length};
}

// A /proc/meminfo figure ("Key:   123 kB") in bytes, or 0 when it is not there.
std::uint64_t MemInfoBytes(std::string_view text, std::string_view key) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() <= key.size() || line.substr(0, key.size()) != key ||
            line[key.size()] != ':')
            continue;
        const char* first = line.data() + key.size() + 1;
        const char* last = line.data() + line.size();
        while (first < last && *first == ' ') ++first;
        std::uint64_t kib = 0;
        std::from_chars(first, last, kib);
        return kib * 1024;
    }
    return 0;
}

}  // namespace

void GlobalMemoryStatus(MEMORYSTATUS* status) {
    if (!status) return;
    char buf[16384];
    const std::string_view text = ReadMemInfo(buf, sizeof buf);
    *status = MEMORYSTATUS{};
    status->dwTotalPhys = MemInfoBytes(text, "MemTotal");
    status->dwAvailPhys =
        g_availableOverride ? *g_availableOverride : MemInfoBytes(text, "MemAvailable");
    status->dwTotalPageFile = status->dwTotalPhys + MemInfoBytes(text, "SwapTotal");
    status->dwAvailPageFile = status->dwAvailPhys + MemInfoBytes(text, "SwapFree");
    if (status->dwTotalPhys > 0 && status->dwAvailPhys <= status->dwTotalPhys)
        status->dwMemoryLoad =
            static_cast<DWORD>(100 - status->dwAvailPhys * 100 / status->dwTotalPhys);
}

namespace win::testing {
void SetAvailablePhysicalMemory(std::optional<std::uint64_t> bytes) { g_availableOverride = bytes; }
}  // namespace win::testing
