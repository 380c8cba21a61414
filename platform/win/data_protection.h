// Data protection for the current user: the stand-in for the Windows calls that protect a
// secret so that only the same user can read it back.
//
// A protected blob is "QBDPAPI1" (8 bytes), a 24-byte nonce and libsodium's secret box of the
// data under the user's key. The key is 32 random bytes in a key file of the user's own
// ($QB_PROTECT_KEY_FILE, else <config>/quirebreak/protect.key), created with mode 0600 on first
// use. Unprotect refuses a blob that was altered or made with another key.
#pragma once

#include <cstddef>

#include "win/windows_types.h"

struct DATA_BLOB {
    DWORD cbData = 0;
    BYTE* pbData = nullptr;
};

inline constexpr DWORD CRYPTPROTECT_UI_FORBIDDEN = 0x1;

// Protects pDataIn into *pDataOut (free its pbData with LocalFree). FALSE when no key is to be
// had (the key file cannot be read or made).
BOOL CryptProtectData(const DATA_BLOB* pDataIn, const wchar_t* szDataDescr,
                      const DATA_BLOB* pOptionalEntropy, void* pvReserved, void* pPromptStruct,
                      DWORD dwFlags, DATA_BLOB* pDataOut);

// Unprotects a blob made by CryptProtectData for this user. FALSE for anything else.
BOOL CryptUnprotectData(const DATA_BLOB* pDataIn, wchar_t** ppszDataDescr,
                        const DATA_BLOB* pOptionalEntropy, void* pvReserved, void* pPromptStruct,
                        DWORD dwFlags, DATA_BLOB* pDataOut);

void* LocalFree(void* hMem);

namespace win::protection {
// True when the bytes begin with the protected blob's header (whether or not they decrypt).
bool HasProtectedHeader(const BYTE* data, std::size_t size);
}  // namespace win::protection
