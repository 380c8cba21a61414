#include "afx/exception.h"

#include <algorithm>
#include <cstring>

// Writes up to size - 1 bytes plus a terminator into a caller's buffer.
void CopyTextToBuffer(const std::string& text, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return;
    std::size_t length = std::min(text.size(), size - 1);
    // Step back over continuation bytes so that a cut never splits a character.
    if (length < text.size()) {
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

BOOL CException::GetErrorMessage(LPSTR buffer, UINT maxLength, UINT* helpContext) const {
    if (helpContext) *helpContext = 0;
    const std::string text = ErrorText();
    CopyTextToBuffer(text, buffer, maxLength);
    // An empty text still leaves an empty, terminated buffer.
    return text.empty() ? FALSE : TRUE;
}
