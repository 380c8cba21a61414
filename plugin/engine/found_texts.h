// The run's name texts as they were found. The run state's text buffers keep at most 255 bytes
// (g_szBuf, g_szLastBuf2, g_szHVMatch) or 1023 (szOutFilenameLine) of a word, a bookmark title or
// a captured line; the whole text is kept here beside its buffer, so that the naming and the test
// for a repeated name compare what the page or the outline says, and two texts that differ only
// past a buffer's end never become one output file. The matcher, the name capture, the bookmark
// split, the naming and the page extraction write these buffers through the functions below; a
// buffer written in any other way holds its own text, and what was kept for it is passed over.
// Also here: reading a text from the host whole, however long it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "acro/as_types.h"

// Puts the text into the buffer of `size` bytes (cut on a character boundary when it is longer,
// as CopyToBuffer cuts) and keeps it whole for that buffer.
void KeepFoundText(char* buffer, std::size_t size, std::string_view text);
template <std::size_t N>
void KeepFoundText(char (&buffer)[N], std::string_view text) {
    KeepFoundText(buffer, N, text);
}

// Appends to the text found for the buffer; the buffer holds what fits of the whole.
void AppendFoundText(char* buffer, std::size_t size, std::string_view text);
template <std::size_t N>
void AppendFoundText(char (&buffer)[N], std::string_view text) {
    AppendFoundText(buffer, N, text);
}

// The text found for a buffer: the text kept for it while the buffer holds what fits of that
// text, else the buffer's own text. Valid until the buffer's text is next kept or appended to.
std::string_view FoundText(const char* buffer);

// Copies the text found for one buffer into another.
template <std::size_t N>
void CopyFoundText(char (&to)[N], const char* from) {
    KeepFoundText(to, N, std::string(FoundText(from)));
}

// A run starts with no text kept.
void ForgetFoundTexts();

// A text that the host copies into a buffer of the size it is given, read whole: the host writes
// at most size - 1 bytes and a NUL, never cutting a character, and answers the bytes written
// (`read(buffer, size)`). A copy that fills its buffer to within one character may have been cut,
// and is read again into a buffer twice as large. The result is the last buffer, NUL bytes
// included, and the host's answer for it.
struct HostText {
    std::string buffer;
    ASInt32 answered = 0;
};
template <class Read>
HostText ReadWholeHostText(std::size_t size, Read read) {
    constexpr std::size_t kLargest = std::size_t(1) << 30;
    constexpr std::size_t kCharacterMax = 4;  // the longest UTF-8 sequence
    HostText text;
    for (;;) {
        text.buffer.assign(size, '\0');
        text.answered = read(text.buffer.data(), static_cast<ASInt32>(size));
        if (text.answered < 0 || static_cast<std::size_t>(text.answered) + kCharacterMax < size ||
            size >= kLargest)
            return text;
        size *= 2;
    }
}
