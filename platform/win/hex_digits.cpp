/*
 * Encodes bytes with libsodium's hex encoder and builds the number form from the value's
 * big-endian bytes.
 */
#include "win/hex_digits.h"

#include <sodium.h>

#include <algorithm>
#include <array>

namespace win::hex {

std::string Digits(const void* data, std::size_t size, LetterCase letters) {
    // One byte more for the NUL that sodium_bin2hex writes, removed right after.
    std::string digits(size * 2 + 1, '\0');
    sodium_bin2hex(digits.data(), digits.size(), static_cast<const unsigned char*>(data), size);
    digits.pop_back();
    if (letters == LetterCase::Upper) {
        std::transform(digits.begin(), digits.end(), digits.begin(),
                       [](char c) { return c >= 'a' && c <= 'f' ? char(c - 'a' + 'A') : c; });
    }
    return digits;
}

std::string OfNumber(std::uint32_t value, std::size_t minDigits) {
    const std::array<unsigned char, 4> bytes = {
        static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
        static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    const std::string digits = Digits(bytes.data(), bytes.size(), LetterCase::Upper);
    // Leading zeros go; the last digit stays, so that 0 is "0".
    const std::size_t significant =
        digits.size() - std::min(digits.find_first_not_of('0'), digits.size() - 1);
    const std::size_t width = std::max(significant, minDigits);
    if (width > digits.size()) return std::string(width - digits.size(), '0') + digits;
    return digits.substr(digits.size() - width);
}

}  // namespace win::hex
