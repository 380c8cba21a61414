/*
 * Implements the header's Windows file calls on POSIX calls, copying string results out through
 * one helper that follows the Windows buffer-length rules. A test override of the current
 * directory wins over getcwd until it is set to empty, and "nul" maps to /dev/null.
 */
#include "win/file_system.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win/temp_folder.h"

namespace {

std::string g_currentDirectoryOverride;

// Copies the text with its NUL only when both fit: "/tmp/" (5 bytes) in a 5-byte buffer returns 6
// and writes nothing, while in 6 bytes it writes all six and returns 5.
DWORD CopyOut(const std::string& text, DWORD size, LPSTR buffer) {
    const auto length = static_cast<DWORD>(text.size());
    if (!buffer || length + 1 > size) return length + 1;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return length;
}

}  // namespace

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
    const std::string folder = win::folders::PrivateTemporaryFolder();
    if (folder.empty()) return 0;
    return CopyOut(folder, nBufferLength, lpBuffer);
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
    if (!g_currentDirectoryOverride.empty())
        return CopyOut(g_currentDirectoryOverride, nBufferLength, lpBuffer);
    // getcwd with a null buffer allocates the text, so it is copied into folder before being
    // freed.
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) return 0;
    const std::string folder = cwd;
    std::free(cwd);
    return CopyOut(folder, nBufferLength, lpBuffer);
}

BOOL CreateDirectoryA(LPCSTR lpPathName, void*) {
    return lpPathName && mkdir(lpPathName, 0777) == 0 ? TRUE : FALSE;
}

bool IsNullDeviceName(LPCSTR path) { return path && strcasecmp(path, "nul") == 0; }

std::FILE* OpenCrtFile(LPCSTR path, LPCSTR mode) {
    if (!path || !mode) return nullptr;
    return std::fopen(IsNullDeviceName(path) ? "/dev/null" : path, mode);
}

BOOL DeleteFileA(LPCSTR lpFileName) {
    struct stat st {};
    // lstat, not stat: a link is judged, and removed, as itself, never as its target.
    if (!lpFileName || IsNullDeviceName(lpFileName) || lstat(lpFileName, &st) != 0) return FALSE;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return FALSE;
    return unlink(lpFileName) == 0 ? TRUE : FALSE;
}

DWORD GetFileAttributesA(LPCSTR lpFileName) {
    struct stat st {};
    if (!lpFileName || stat(lpFileName, &st) != 0) return INVALID_FILE_ATTRIBUTES;
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    return access(lpFileName, W_OK) == 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

DWORD GetMaximumComponentLength(LPCSTR folder) {
    const long limit = folder ? pathconf(folder, _PC_NAME_MAX) : -1;
    return limit > 0 ? static_cast<DWORD>(limit) : 255;
}

std::string NameFittingFolder(const std::string& folder, const std::string& name,
                              std::size_t added) {
    const std::size_t limit = GetMaximumComponentLength(folder.c_str());
    std::size_t keep = std::min(name.size(), limit > added ? limit - added : 0);
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut falls before a lead byte:
    // with limit 255 and added 6, a 3-byte character at bytes 248 to 250 is dropped whole and keep
    // ends at 248.
    while (keep > 0 && keep < name.size() &&
           (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return name.substr(0, keep);
}

namespace win::testing {
void SetCurrentDirectoryOverride(const char* folder) {
    g_currentDirectoryOverride = folder ? folder : "";
}
}  // namespace win::testing
