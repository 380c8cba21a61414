/*
 * Keeps each buffer's whole text in a map keyed by the buffer's address. Reads and appends use it
 * only while the buffer still holds exactly the part of it that fits.
 */
#include "engine/found_texts.h"

#include <cstring>
#include <unordered_map>

#include "engine/text_util.h"

namespace {

struct Kept {
    std::size_t size = 0;  // of the buffer
    std::string whole;
};
std::unordered_map<const char*, Kept> g_kept;  // by buffer

// What fits leaves one byte for the NUL; any difference in length or bytes means another writer.
bool HoldsWhatFits(const char* buffer, const Kept& kept) {
    const std::string_view fits = FitUtf8(kept.whole, kept.size - 1);
    return strnlen(buffer, kept.size) == fits.size() &&
           std::memcmp(buffer, fits.data(), fits.size()) == 0;
}

}  // namespace

void KeepFoundText(char* buffer, std::size_t size, std::string_view text) {
    if (size == 0) return;
    std::string whole(text);  // `text` may be what was kept for this buffer
    Kept& kept = g_kept[buffer];
    kept.size = size;
    kept.whole = std::move(whole);
    CopyToBuffer(buffer, size, kept.whole);
}

void AppendFoundText(char* buffer, std::size_t size, std::string_view text) {
    const auto found = g_kept.find(buffer);
    // No entry, another size or stale contents: restart from the buffer's own text plus the
    // addition.
    if (found == g_kept.end() || found->second.size != size ||
        !HoldsWhatFits(buffer, found->second)) {
        KeepFoundText(buffer, size, std::string(buffer, strnlen(buffer, size)) + std::string(text));
        return;
    }
    found->second.whole += text;
    CopyToBuffer(buffer, size, found->second.whole);
}

std::string_view FoundText(const char* buffer) {
    const auto found = g_kept.find(buffer);
    if (found != g_kept.end() && HoldsWhatFits(buffer, found->second)) return found->second.whole;
    return buffer;
}

void ForgetFoundTexts() { g_kept.clear(); }
