/*
 * Copies text into a caller's fixed buffer, truncating so that no UTF-8 sequence is split.
 */
#include "core/text_copy.h"

#include <cstring>

namespace qbhost {

ASInt32 CopyText(std::string_view text, char* buffer, ASInt32 length) {
    if (buffer == nullptr || length < 1) return 0;
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(length) - 1);
    // Only on a cut, it steps back over continuation bytes. For example, "é" (C3 A9) with length 2
    // gives n = 1, which then backs off to 0.
    if (n < text.size()) {
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<ASInt32>(n);
}

}  // namespace qbhost
