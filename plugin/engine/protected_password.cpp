#include "engine/protected_password.h"

#include <cstring>
#include <vector>

#include "win/data_protection.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of an even number of hexadecimal digits, or nullopt for any other text.
std::optional<std::vector<BYTE>> DecodeHex(const std::string& text) {
    if (text.empty() || text.size() % 2 != 0) return std::nullopt;
    std::vector<BYTE> bytes(text.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = static_cast<BYTE>(high * 16 + low);
    }
    return bytes;
}

}  // namespace

std::optional<std::string> ProtectPasswordAsHex(const CString& password) {
    if (password.IsEmpty()) return std::string();
    std::string clear = password.str();
    DATA_BLOB in{static_cast<DWORD>(clear.size()), reinterpret_cast<BYTE*>(clear.data())};
    DATA_BLOB out{};
    const BOOL ok = CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    std::fill(clear.begin(), clear.end(), '\0');
    if (!ok) return std::nullopt;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(out.cbData * 2);
    for (DWORD i = 0; i < out.cbData; ++i) {
        hex += kDigits[out.pbData[i] >> 4];
        hex += kDigits[out.pbData[i] & 0xF];
    }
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
            std::memset(out.pbData, 0, out.cbData);
            LocalFree(out.pbData);
            return stored;
        }
        if (win::protection::HasProtectedHeader(bytes->data(), bytes->size()))
            return {StoredPasswordKind::Unreadable, CString()};
    }
    return {StoredPasswordKind::ClearText, value};
}
