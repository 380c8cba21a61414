// Small text helpers of the engine: fitting UTF-8 text into the fixed buffers of the run state
// without splitting a character, replacing every occurrence of a text, cutting by characters,
// and the Unicode control and format characters that page text may carry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest prefix of `text` of at most `maxBytes` bytes that ends on a character boundary.
std::string_view FitUtf8(std::string_view text, std::size_t maxBytes);

// Copies `text` into a buffer of `size` bytes (size - 1 bytes of text and a NUL at most),
// cut on a character boundary.
void CopyToBuffer(char* buffer, std::size_t size, std::string_view text);
template <std::size_t N>
void CopyToBuffer(char (&buffer)[N], std::string_view text) {
    CopyToBuffer(buffer, N, text);
}

// The text itself when it has at most `maxBytes` bytes, else its start and its end joined by
// "..." in at most `maxBytes` bytes, cut on character boundaries: a path shortened so that what
// follows it in a message still fits.
std::string ShortenInTheMiddle(std::string_view text, std::size_t maxBytes);

// Replaces every occurrence of `from`, left to right and without overlap; true when any was.
bool ReplaceAll(std::string& text, std::string_view from, std::string_view to);

// The number of characters (UTF-8 sequences) of the text.
std::size_t CharacterCount(std::string_view text);
// The byte length of the first `characters` characters of the text (all of it when fewer).
std::size_t BytesOfCharacters(std::string_view text, std::size_t characters);
// The text followed by spaces up to at least `width` characters, as printf's "%-Ns" pads, but
// counting characters, not bytes; a longer text is kept whole.
std::string PadToCharacters(std::string_view text, std::size_t width);

// The text without its control characters (C0, DEL, C1) and Unicode format characters (such as
// U+202E, U+200B, U+FEFF): they are invisible, or reorder the text around them. Bytes that
// begin no valid UTF-8 sequence are kept.
std::string WithoutInvisibleCharacters(std::string_view text);
// The text with each of those characters made visible: a C0 control or DEL as its control
// picture (U+2400 to U+2421), any other as U+FFFD. Tab, CR and LF stay as they are.
std::string WithVisibleControls(std::string_view text);
