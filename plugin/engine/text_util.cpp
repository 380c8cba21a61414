/*
 * Handles byte-level UTF-8 for the engine: fitting text into byte limits on character boundaries,
 * counting and padding by characters, replacing substrings, and filtering or exposing control and
 * format characters. Counting, fitting and padding only look at continuation bytes (10xxxxxx). The
 * two filters decode each sequence with CharacterAt and classify it through Qt's character
 * categories. Each function works on its argument alone; none keeps state between calls.
 */
#include "engine/text_util.h"

#include <QChar>
#include <cstring>

namespace {
// A byte whose top two bits are 10 continues a sequence, so it never starts a character.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// One character of a UTF-8 text: its code point, or kNoCharacter for a byte that begins no valid
// sequence, and its length in bytes.
constexpr char32_t kNoCharacter = 0xFFFFFFFF;
struct Character {
    char32_t code;
    std::size_t length;
};
// Decodes one sequence from its lead byte's range. A lead with no length, a sequence running past
// the end or a missing continuation byte gives kNoCharacter with length 1, so callers step over
// one byte and keep going.
Character CharacterAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || at + length > text.size()) return {kNoCharacter, 1};
    // The lead keeps 5, 4 or 3 payload bits for lengths 2, 3 and 4. For example, C3 A9 gives 0x03
    // << 6 | 0x29 = U+00E9.
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(text[at + i])) return {kNoCharacter, 1};
        code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    return {code, length};
}

// Undecodable bytes are never invisible, so both filters pass them through unchanged.
bool IsInvisible(char32_t code) {
    if (code == kNoCharacter) return false;
    const QChar::Category category = QChar::category(code);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

// Appends a character below U+10000 (all that the replacements use) as UTF-8.
void AppendUtf8(std::string& out, char32_t code) {
    // Uses two bytes below U+0800 and three otherwise. For example, U+2400 becomes E2 90 80.
    if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (code & 0x3F));
}
}  // namespace

std::string_view FitUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t cut = maxBytes;
    while (cut > 0 && IsContinuation(text[cut])) --cut;
    return text.substr(0, cut);
}

void CopyToBuffer(char* buffer, std::size_t size, std::string_view text) {
    if (size == 0) return;
    // One byte is kept back for the NUL, so a zero-size buffer is left untouched.
    const std::string_view fitted = FitUtf8(text, size - 1);
    std::memcpy(buffer, fitted.data(), fitted.size());
    buffer[fitted.size()] = '\0';
}

std::string ShortenInTheMiddle(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    constexpr std::string_view kGap = "...";
    if (maxBytes <= kGap.size()) return std::string(FitUtf8(text, maxBytes));
    const std::size_t room = maxBytes - kGap.size();
    // The head gets the larger half of the room and the tail the rest. For example, 12 bytes into
    // 10: room 7, head "abcd", tail "jkl", giving "abcd...jkl". A tail that starts mid-character
    // moves forward to the next lead byte.
    const std::string_view head = FitUtf8(text, room - room / 2);
    std::size_t tailStart = text.size() - room / 2;
    while (tailStart < text.size() && (static_cast<unsigned char>(text[tailStart]) & 0xC0) == 0x80)
        ++tailStart;
    return std::string(head).append(kGap).append(text.substr(tailStart));
}

bool ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return false;
    std::string out;
    std::size_t pos = 0;
    bool replaced = false;
    // Searching resumes after each match, so "aaa" with "aa" replaced by "b" gives "ba". An empty
    // `from` returns false up front, because it would match at every position.
    for (std::size_t at; (at = text.find(from, pos)) != std::string::npos; pos = at + from.size()) {
        out.append(text, pos, at - pos).append(to);
        replaced = true;
    }
    if (!replaced) return false;
    out.append(text, pos, std::string::npos);
    text = std::move(out);
    return true;
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text)
        if (!IsContinuation(c)) ++count;
    return count;
}

std::size_t BytesOfCharacters(std::string_view text, std::size_t characters) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // seen only advances on lead bytes, so this returns the offset of the character with index
        // `characters`. For example, "héllo" with 2 gives 3.
        if (!IsContinuation(text[i]) && seen++ == characters) return i;
    }
    return text.size();
}

std::string PadToCharacters(std::string_view text, std::size_t width) {
    std::string padded(text);
    const std::size_t characters = CharacterCount(text);
    if (characters < width) padded.append(width - characters, ' ');
    return padded;
}

std::string WithoutInvisibleCharacters(std::string_view text) {
    std::string out;
    // Stepping by each character's decoded length keeps multi-byte sequences whole when they are
    // kept.
    for (std::size_t at = 0; at < text.size();) {
        const Character character = CharacterAt(text, at);
        if (!IsInvisible(character.code)) out.append(text.substr(at, character.length));
        at += character.length;
    }
    return out;
}

std::string WithVisibleControls(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const Character character = CharacterAt(text, at);
        const char32_t code = character.code;
        // A C0 control maps to U+2400 plus its code, so ESC (0x1B) becomes U+241B. C1 and format
        // characters become U+FFFD.
        if (!IsInvisible(code) || code == '\t' || code == '\r' || code == '\n')
            out.append(text.substr(at, character.length));
        else if (code < 0x20)
            AppendUtf8(out, 0x2400 + code);
        else if (code == 0x7F)
            AppendUtf8(out, 0x2421);
        else
            AppendUtf8(out, 0xFFFD);
        at += character.length;
    }
    return out;
}
