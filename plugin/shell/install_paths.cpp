/*
 * Finds the install folder from the first value of the plug-in's App Paths registry key, cutting
 * the module's file name off it. The default parameter file path is built from that folder. Both
 * globals are set only when that path fits its buffer; otherwise a message box is shown.
 */
#include "shell/install_paths.h"

#include <cstring>
#include <string>

#include "win/message_box.h"
#include "win/path_style.h"
#include "win/registry.h"

char g_szDefaultIni[256];
CString g_szInstallDir;

namespace {

constexpr const char* kAppPathsKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quirebreak.api";

// The first value's data of the App Paths key, or false when there is none to read.
bool ReadAppPathValue(std::string& value) {
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, kAppPathsKey, &key) != ERROR_SUCCESS) return false;
    char name[1024] = {};
    BYTE data[1024] = {};
    // One byte is held back in each buffer, so the zero-filled data always stays terminated.
    DWORD nameLength = sizeof name - 1;
    DWORD dataLength = sizeof data - 1;
    const bool read = RegEnumValueA(key, 0, name, &nameLength, nullptr, nullptr, data,
                                    &dataLength) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (read) value = reinterpret_cast<const char*>(data);
    return read;
}

}  // namespace

CString InstallFolderFromAppPath(const char* value) {
    const CString text(value);
    if (text.Find(".api") < 0) return text;
    const int moduleName = text.Find(win::paths::Native("\\Quirebreak.api").c_str());
    return moduleName < 0 ? text : text.Left(moduleName);
}

bool ReadInstallPaths() {
    std::string value;
    if (ReadAppPathValue(value)) {
        const CString folder = InstallFolderFromAppPath(value.c_str());
        const std::string defaultIni = folder.str() + win::paths::Native("\\Quirebreak.ini");
        // Example: a 250-character folder plus the 15 characters of "\Quirebreak.ini" gives 265.
        // That does not fit in 256 bytes, so neither global changes.
        if (defaultIni.size() < sizeof g_szDefaultIni) {
            g_szInstallDir = folder;
            std::memcpy(g_szDefaultIni, defaultIni.c_str(), defaultIni.size() + 1);
            return true;
        }
    }
    MessageBoxA(nullptr, "Can't find install path in registry - please reinstall",
                "Install key not found in registry!", MB_OK);
    return false;
}
