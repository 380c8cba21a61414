/*
 * Finds the temporary folder, builds a VirtualStore base from the user's Shell Folders registry
 * key, maps a path to its twin under that base, and creates folder chains. InitVirtualStoreBase
 * fills g_strVirtualStore, which GetVirtualStorePath reads; until then a twin lookup answers empty
 * with -99.
 */
#include "engine/folders.h"

#include "win/file_system.h"
#include "win/path_style.h"
#include "win/registry.h"
#include "win/write_access.h"

CString g_strVirtualStore;

namespace {

constexpr const char* kShellFoldersKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

bool EndsWithSeparator(const CString& text) {
    return !text.IsEmpty() && text[text.GetLength() - 1] == win::paths::Separator();
}

// The current directory as read into a cleared 255-character buffer. A directory that does
// not fit is not used: it reads as empty, which makes the write test fail and a twin empty.
CString CurrentDirectory() {
    char buffer[255] = {};
    const DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    if (length == 0 || length >= sizeof buffer) return CString();
    return CString(buffer);
}

// Base and rest with exactly the one separator the base does not already end with.
CString JoinToBase(const CString& base, const CString& rest) {
    return EndsWithSeparator(base) ? base + rest : base + win::paths::Separator() + rest;
}

}  // namespace

// GetTempPathA answers 0 on failure and MAX_PATH or more when the buffer is too small; both give
// empty.
CString GetTempFolder() {
    char buffer[MAX_PATH] = {};
    const DWORD length = GetTempPathA(MAX_PATH, buffer);
    if (length == 0 || length >= MAX_PATH) return CString();
    return CString(buffer);
}

CString VirtualStoreBaseFromRegistry() {
    CString base;
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_CURRENT_USER, kShellFoldersKey, &key) == ERROR_SUCCESS) {
        // Walks every value until enumeration stops; a non-empty "Local AppData" folder becomes
        // the base with a separator added.
        for (DWORD index = 0;; ++index) {
            char name[255] = {};
            BYTE data[255] = {};
            DWORD nameLength = sizeof name;
            DWORD dataLength = sizeof data;
            if (RegEnumValueA(key, index, name, &nameLength, nullptr, nullptr, data, &dataLength) !=
                ERROR_SUCCESS)
                break;
            const char* folder = reinterpret_cast<const char*>(data);
            if (CString(name) == "Local AppData" && folder[0] != '\0')
                base.Format("%s%c", folder, win::paths::Separator());
        }
        RegCloseKey(key);
    }
    // A found base already ends with the separator; an empty one gets the name with a leading
    // native separator.
    if (EndsWithSeparator(base))
        base += "VirtualStore";
    else
        base += win::paths::Native("\\VirtualStore").c_str();
    return base;
}

void InitVirtualStoreBase() {
    const CString current = CurrentDirectory();
    if (HasDirectoryWriteAccess(current)) return;
    g_strVirtualStore = VirtualStoreBaseFromRegistry();
}

CString GetVirtualStorePath(CString path, int& exists) {
    exists = -99;
    if (g_strVirtualStore.IsEmpty()) return CString();

    CString twin;
    // A rooted path drops its root and lies below the base; a network path is appended whole; a
    // relative path goes under the current directory's twin and stays empty when that directory
    // has no root.
    if (const int afterRoot = win::paths::IndexAfterRoot(path.str()); afterRoot >= 0) {
        twin = JoinToBase(g_strVirtualStore, path.Mid(afterRoot));
    } else if (win::paths::IsNetworkPath(path.str())) {
        twin = JoinToBase(g_strVirtualStore, path);
    } else {
        const CString current = CurrentDirectory();
        if (const int afterRoot = win::paths::IndexAfterRoot(current.str()); afterRoot >= 0)
            twin = JoinToBase(g_strVirtualStore, current.Mid(afterRoot)) + win::paths::Separator() + path;
    }
    // GetFileAttributesA also succeeds for a folder, so an existing folder gives 0.
    exists = !twin.IsEmpty() && GetFileAttributesA(twin) != INVALID_FILE_ATTRIBUTES ? 0 : -1;
    return twin;
}

std::vector<std::string> FolderChainOf(CString path) {
    const char separator = win::paths::Separator();
    // The added separator makes the last component a prefix too; with a root length of 1, "/a/b"
    // yields "/a" and "/a/b".
    if (!EndsWithSeparator(path)) path += separator;
    std::vector<std::string> chain;
    for (int i = win::paths::RootLength(); i < path.GetLength(); ++i) {
        if (path[i] == separator) chain.push_back(path.Left(i).str());
    }
    return chain;
}

void CreateFolderChain(CString path) {
    // Parents come first, since each call makes one level; folders that already exist just fail.
    for (const std::string& folder : FolderChainOf(path)) CreateDirectoryA(folder.c_str(), nullptr);
}
