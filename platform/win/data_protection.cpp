/*
 * Implements the user-data protection calls with libsodium secret boxes under a per-user key file.
 * CryptProtectData loads or creates the key and writes header, fresh random nonce and sealed box
 * into one malloc'd buffer. CryptUnprotectData checks size and header, loads the key without
 * creating it, and opens the box, failing on any altered byte. The key copy is wiped after each
 * use, and output buffers are released with LocalFree.
 */
#include "win/data_protection.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "win/user_folders.h"

namespace {

constexpr char kHeader[] = "QBDPAPI1";
constexpr std::size_t kHeaderSize = sizeof(kHeader) - 1;
// Header, nonce and MAC: 8 + 24 + 16 = 48 bytes, so a 5-byte secret becomes a 53-byte blob.
constexpr std::size_t kOverhead = kHeaderSize + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;

using UserKey = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

std::string KeyFilePath() {
    const char* file = std::getenv("QB_PROTECT_KEY_FILE");
    if (file && *file) return file;
    return win::folders::QuirebreakConfig() + "/protect.key";
}

// Succeeds only when the file holds exactly the key's size: a short file or one with a trailing
// byte is refused.
bool ReadKey(const std::string& path, UserKey& key) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t got = read(fd, key.data(), key.size());
    char extra;
    const bool exact = got == static_cast<ssize_t>(key.size()) && read(fd, &extra, 1) == 0;
    close(fd);
    return exact;
}

// The user's key; made (mode 0600) when `create` and there is none yet.
std::optional<UserKey> LoadKey(bool create) {
    if (sodium_init() < 0) return std::nullopt;
    const std::string path = KeyFilePath();
    UserKey key{};
    if (ReadKey(path, key)) return key;
    if (!create) return std::nullopt;
    win::folders::EnsureFolderOf(path, 0700);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL fails when the file already exists, for instance when another process created it
    // meanwhile; its key is then read instead.
    if (fd < 0) return ReadKey(path, key) ? std::optional<UserKey>(key) : std::nullopt;
    randombytes_buf(key.data(), key.size());
    const bool written = write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    // A key that did not fully reach the file is removed, so the next call can create it again.
    if (close(fd) != 0 || !written) {
        unlink(path.c_str());
        return std::nullopt;
    }
    return key;
}

// Asking for at least one byte keeps a non-null buffer for empty content.
BYTE* Allocate(std::size_t size) { return static_cast<BYTE*>(std::malloc(size ? size : 1)); }

}  // namespace

BOOL CryptProtectData(const DATA_BLOB* pDataIn, const wchar_t*, const DATA_BLOB*, void*, void*,
                      DWORD, DATA_BLOB* pDataOut) {
    if (!pDataIn || !pDataOut || (pDataIn->cbData && !pDataIn->pbData)) return FALSE;
    auto key = LoadKey(true);
    if (!key) return FALSE;
    const std::size_t size = kOverhead + pDataIn->cbData;
    BYTE* out = Allocate(size);
    if (!out) return FALSE;
    std::memcpy(out, kHeader, kHeaderSize);
    unsigned char* nonce = out + kHeaderSize;
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, pDataIn->pbData, pDataIn->cbData,
                          nonce, key->data());
    sodium_memzero(key->data(), key->size());
    pDataOut->pbData = out;
    pDataOut->cbData = static_cast<DWORD>(size);
    return TRUE;
}

BOOL CryptUnprotectData(const DATA_BLOB* pDataIn, wchar_t** ppszDataDescr, const DATA_BLOB*, void*,
                        void*, DWORD, DATA_BLOB* pDataOut) {
    if (ppszDataDescr) *ppszDataDescr = nullptr;
    if (!pDataIn || !pDataOut || pDataIn->cbData < kOverhead ||
        !win::protection::HasProtectedHeader(pDataIn->pbData, pDataIn->cbData))
        return FALSE;
    // No key is created here: without a key file no blob of this user can be opened.
    auto key = LoadKey(false);
    if (!key) return FALSE;
    const unsigned char* nonce = pDataIn->pbData + kHeaderSize;
    const unsigned char* box = nonce + crypto_secretbox_NONCEBYTES;
    const std::size_t boxSize = pDataIn->cbData - kHeaderSize - crypto_secretbox_NONCEBYTES;
    // Cannot underflow, as cbData is at least kOverhead; a 48-byte blob opens to empty data.
    const std::size_t plainSize = boxSize - crypto_secretbox_MACBYTES;
    BYTE* out = Allocate(plainSize);
    const bool opened = out && crypto_secretbox_open_easy(out, box, boxSize, nonce, key->data()) == 0;
    sodium_memzero(key->data(), key->size());
    if (!opened) {
        std::free(out);
        return FALSE;
    }
    pDataOut->pbData = out;
    pDataOut->cbData = static_cast<DWORD>(plainSize);
    return TRUE;
}

// Pairs with Allocate's malloc.
void* LocalFree(void* hMem) {
    std::free(hMem);
    return nullptr;
}

namespace win::protection {
bool HasProtectedHeader(const BYTE* data, std::size_t size) {
    return data && size >= kHeaderSize && std::memcmp(data, kHeader, kHeaderSize) == 0;
}
}  // namespace win::protection
