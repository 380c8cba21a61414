// The one way the platform and the plug-in write bytes and numbers as hexadecimal digits, on
// libsodium's constant-time encoder: the protected password of the parameter files, the MIME
// builder's random boundaries and percent-escapes, the escapes of control characters in mail
// error texts, and the numbers in the loader's and the dispatch layer's error texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace win::hex {

enum class LetterCase { Lower, Upper };

// Two digits per byte, the high half first: {0x0A, 0xF0} gives "0af0" or "0AF0".
std::string Digits(const void* data, std::size_t size, LetterCase letters);

// The value in upper-case digits without leading zeros, padded with zeros to at least
// `minDigits` (printf's "%X" and "%08X"): 0x20000 gives "20000", 0 gives "0".
std::string OfNumber(std::uint32_t value, std::size_t minDigits = 1);

}  // namespace win::hex
