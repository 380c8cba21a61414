#include "object_headers.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <memory>
#include <string>

namespace qbhost::pd {
namespace {

constexpr std::size_t kChunkBytes = 1 << 20;
// Bytes of a chunk's end read again with the next one, so that a header split between two
// chunks is seen whole: "obj" and the longest numbers and spaces before it that matter.
constexpr std::size_t kOverlapBytes = 64;

bool isPdfSpace(unsigned char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// Whether the "obj" at `at` of text ends a header `N G obj` whose N is above limit.
bool namesObjectAbove(const std::string& text, std::size_t at, long long limit) {
    std::size_t i = at;
    const auto skipSpaces = [&] {
        std::size_t start = i;
        while (i > 0 && isPdfSpace(static_cast<unsigned char>(text[i - 1]))) --i;
        return i < start;
    };
    const auto skipDigits = [&] {
        std::size_t start = i;
        while (i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1]))) --i;
        return start - i;
    };
    if (!skipSpaces() || skipDigits() == 0 || !skipSpaces()) return false;
    const std::size_t digits = skipDigits();
    if (digits == 0) return false;
    if (digits > 18) return true;
    return std::stoll(text.substr(i, digits)) > limit;
}

}  // namespace

bool headerNamesObjectAbove(int fd, long long limit) {
    // The chunk is read into memory left as it was allocated: of a file smaller than a chunk
    // only its own bytes are touched, not a zeroed megabyte.
    const std::unique_ptr<char[]> chunk(new char[kChunkBytes]);
    std::string text;
    off_t offset = 0;
    for (;;) {
        const std::size_t kept = text.size() < kOverlapBytes ? text.size() : kOverlapBytes;
        text.erase(0, text.size() - kept);
        const std::size_t start = text.size();
        const ssize_t got = pread(fd, chunk.get(), kChunkBytes, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return true;
        text.append(chunk.get(), static_cast<std::size_t>(got));
        offset += got;
        // "obj" found again in the overlap was looked at with the last chunk already.
        for (std::size_t at = text.find("obj", start >= 2 ? start - 2 : 0); at != std::string::npos;
             at = text.find("obj", at + 1)) {
            if (namesObjectAbove(text, at, limit)) return true;
        }
        if (got == 0) return false;
    }
}

}  // namespace qbhost::pd
