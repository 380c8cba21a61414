// The registry: a small file-backed store of keys and text values under the two hives the
// system reads (HKEY_LOCAL_MACHINE for the install folder, HKEY_CURRENT_USER for the user's
// Shell Folders), with the Windows calls the plug-in makes and the ones its installer makes.
//
// The store is one text file per user, $QB_REGISTRY_FILE or <config>/quirebreak/registry:
//   [HKEY_LOCAL_MACHINE\SOFTWARE\...\Quirebreak.api]
//   ""="/opt/quirebreak/Quirebreak.api"
// Key paths and value names compare without regard to ASCII case. An opened key sees the
// values as they were when it was opened. Writes replace the file atomically.
//
// The user's Shell Folders key always offers a "Local AppData" value: when the file holds none,
// the user's data folder (XDG_DATA_HOME, else ~/.local/share) is supplied, so that nothing
// derived from it lands at the file system's root. Tests can turn that off
// (QB_REGISTRY_DEFAULTS=0 or win::testing::SetRegistryDefaults(false)) to see a registry that
// has no such value.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win/windows_types.h"

// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist.
LONG RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, HKEY* phkResult);
// Opens a key, creating it (and writing the store) when it does not exist.
LONG RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, HKEY* phkResult);
LONG RegCloseKey(HKEY hKey);

// Value dwIndex of the key: its name and data. *lpcchValueName is the name buffer's size in
// characters (NUL included) and becomes the name's length; *lpcbData is the data buffer's size in
// bytes and becomes the data's size with its NUL. ERROR_NO_MORE_ITEMS past the last value,
// ERROR_MORE_DATA when the name or the data does not fit (nothing is then written).
LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, DWORD* lpcchValueName,
                   DWORD* lpReserved, DWORD* lpType, BYTE* lpData, DWORD* lpcbData);

// The data of the named value ("" or null: the key's default value), same size rules.
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, DWORD* lpReserved, DWORD* lpType,
                      BYTE* lpData, DWORD* lpcbData);

// Sets a text value (REG_SZ; data up to its first NUL) and writes the store.
LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                    DWORD cbData);

namespace win::registry {
// The store's file.
std::string StorePath();

// The value `name` of the key as the store holds it: none when the store has no such value,
// whatever the key offers of its own (the Shell Folders key's supplied "Local AppData").
std::optional<std::string> StoredValue(HKEY hive, const std::string& key, const std::string& name);

// A text value to set: its hive, its key's path under the hive, its name ("" for the key's
// default value) and its data.
struct ValueSetting {
    HKEY hive;
    std::string key;
    std::string name;
    std::string data;
};
// Sets the values, making the keys that are missing, in one write of the store (none for no
// values): what an installer writes at once (the registration) is saved together, with one sync.
LONG SetValues(const std::vector<ValueSetting>& settings);
}  // namespace win::registry

namespace win::testing {
void SetRegistryDefaults(bool supply);
}  // namespace win::testing
