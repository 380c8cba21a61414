#include "engine/text_util.h"

#include <cstring>

namespace {
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::string_view FitUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t cut = maxBytes;
    while (cut > 0 && IsContinuation(text[cut])) --cut;
    return text.substr(0, cut);
}

void CopyToBuffer(char* buffer, std::size_t size, std::string_view text) {
    if (size == 0) return;
    const std::string_view fitted = FitUtf8(text, size - 1);
    std::memcpy(buffer, fitted.data(), fitted.size());
    buffer[fitted.size()] = '\0';
}

std::string ShortenInTheMiddle(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    constexpr std::string_view kGap = "...";
    if (maxBytes <= kGap.size()) return std::string(FitUtf8(text, maxBytes));
    const std::size_t room = maxBytes - kGap.size();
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
