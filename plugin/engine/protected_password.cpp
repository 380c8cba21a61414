/*
 * Converts the SMTP password between clear text and the hexadecimal text a parameter file stores.
 * ProtectPasswordAsHex protects it with CryptProtectData for the current user and writes
 * upper-case hex. ReadStoredPassword decodes that hex and tries CryptUnprotectData, and takes the
 * stored text as clear when it is not a protected value. Every clear copy made along the way is
 * zeroed once used.
 */
#include "engine/protected_password.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "win/data_protection.h"
#include "win/hex_digits.h"

namespace {

// The bytes of an even number of hexadecimal digits (either case), or nullopt for any other text.
std::optional<std::vector<BYTE>> DecodeHex(const std::string& text) {
    // An odd length cannot be whole bytes, so "ABC" fails here, while "0AbC" gives the two bytes
    // 0x0A and 0xBC.
    if (text.empty() || text.size() % 2 != 0) return std::nullopt;
    std::vector<BYTE> bytes(text.size() / 2);
    std::size_t decoded = 0;
    // Without an end pointer, sodium_hex2bin fails unless every digit of the text was decoded.
    if (sodium_hex2bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &decoded,
                       nullptr) != 0 ||
        decoded != bytes.size())
        return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<std::string> ProtectPasswordAsHex(const CString& password) {
    if (password.IsEmpty()) return std::string();
    std::string clear = password.str();
    DATA_BLOB in{static_cast<DWORD>(clear.size()), reinterpret_cast<BYTE*>(clear.data())};
    DATA_BLOB out{};
    const BOOL ok = CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    // The clear copy is wiped before the result is checked, so it is gone on the failing path as
    // well.
    std::fill(clear.begin(), clear.end(), '\0');
    if (!ok) return std::nullopt;
    // Upper-case digits, the form the parameter file stores.
    std::string hex = win::hex::Digits(out.pbData, out.cbData, win::hex::LetterCase::Upper);
    LocalFree(out.pbData);
    return hex;
}

StoredPassword ReadStoredPassword(const CString& value) {
    if (value.IsEmpty()) return {};
    auto bytes = DecodeHex(value.str());
    if (bytes) {
        DATA_BLOB in{static_cast<DWORD>(bytes->size()), bytes->data()};
        DATA_BLOB out{};
        if (CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
            StoredPassword stored{StoredPasswordKind::Protected,
                                  CString(reinterpret_cast<const char*>(out.pbData), static_cast<int>(out.cbData))};
            // The decrypted bytes are wiped once copied into the CString, before the buffer goes
            // back through LocalFree.
            std::memset(out.pbData, 0, out.cbData);
            LocalFree(out.pbData);
            return stored;
        }
        // Hex that decodes but does not decrypt is Unreadable only when HasProtectedHeader accepts
        // its bytes; otherwise it falls through and is taken as a clear-text password that happens
        // to be hex digits.
        if (win::protection::HasProtectedHeader(bytes->data(), bytes->size()))
            return {StoredPasswordKind::Unreadable, CString()};
    }
    return {StoredPasswordKind::ClearText, value};
}
