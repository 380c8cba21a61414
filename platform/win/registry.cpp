/*
 * Implements the registry calls over one text file. Every read loads the whole file into a Store
 * map keyed by lower-cased path, and every write reloads it, changes it and rewrites it whole
 * through a file replacement. An opened key is a heap OpenKey whose address is the HKEY. It
 * carries the full path and a snapshot of the values, so reads through it never touch the file,
 * while RegSetValueExA updates both the file and that snapshot. Hive handles stand only for their
 * names. The Shell Folders default is added when a key is opened and is never stored.
 */
#include "win/registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "win/file_replace.h"
#include "win/user_folders.h"

namespace {

// Compared case-blind with the key being opened; that key gets the supplied "Local AppData" entry.
constexpr const char* kShellFolders =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kLocalAppData = "Local AppData";

// Cleared by win::testing::SetRegistryDefaults; read together with QB_REGISTRY_DEFAULTS at each
// open.
bool g_supplyDefaults = true;

using Values = std::vector<std::pair<std::string, std::string>>;

// All keys of the store, by their lower-cased full path; each keeps its written spelling.
struct Key {
    // The spelling from the last header line read, or from the first setter of a new key;
    // SaveStore writes it back.
    std::string path;
    // Kept in file order, which is also the index order that RegEnumValueA uses.
    Values values;
};
using Store = std::map<std::string, Key>;

// Made by RegOpenKeyA and freed only by RegCloseKey; its address is the handle.
struct OpenKey {
    std::string path;  // full path, as spelled by the opener
    Values values;     // snapshot at open
};

// Only ASCII letters change, so names that differ in other bytes stay distinct.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool SameName(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// The value of that name in a key's values (names are case-blind), or their end.
template <class ValueList>
auto FindNamed(ValueList& values, const std::string& name) {
    return std::find_if(values.begin(), values.end(),
                        [&](const auto& v) { return SameName(v.first, name); });
}

// Only these two hives have names; Opened and FullPath take any other non-null handle as an
// OpenKey.
std::optional<std::string> HiveName(HKEY hive) {
    if (hive == HKEY_CURRENT_USER) return std::string("HKEY_CURRENT_USER");
    if (hive == HKEY_LOCAL_MACHINE) return std::string("HKEY_LOCAL_MACHINE");
    return std::nullopt;
}

// Escapes exactly what Unquote reads back, so a value holding quotes, backslashes or line breaks
// still fits on one line: a"b is written as "a\"b".
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

// Reads a quoted text at `pos`, leaving `pos` after its closing quote.
std::optional<std::string> Unquote(const std::string& line, std::size_t& pos) {
    // Text that does not start with a quote, or that has no closing quote, gives none. A backslash
    // passes the next character through as it is, except n and r.
    if (pos >= line.size() || line[pos] != '"') return std::nullopt;
    std::string out;
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c == '\\' && pos + 1 < line.size()) {
            c = line[++pos];
            out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

// A missing or unreadable file reads as an empty store. A header repeated in other case reuses the
// same key, takes the later spelling and appends its values. Value lines before any header, or
// lacking "=" and a second quoted text, are skipped.
Store LoadStore() {
    Store store;
    std::ifstream in(win::registry::StorePath(), std::ios::binary);
    std::string line;
    Key* current = nullptr;
    while (std::getline(in, line)) {
        // Lines ending in CR, as in a file edited with CRLF endings, still match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string path = line.substr(1, line.size() - 2);
            current = &store[Lower(path)];
            current->path = path;
            continue;
        }
        std::size_t pos = 0;
        auto name = Unquote(line, pos);
        if (!current || !name || pos >= line.size() || line[pos] != '=') continue;
        ++pos;
        auto data = Unquote(line, pos);
        if (data) current->values.emplace_back(std::move(*name), std::move(*data));
    }
    return store;
}

// Keys are written sorted by lower-cased path, not in the order they were read. Any failed
// replacement becomes ERROR_ACCESS_DENIED.
LONG SaveStore(const Store& store) {
    const std::string path = win::registry::StorePath();
    win::folders::EnsureFolderOf(path, 0700);
    std::ostringstream text;
    for (const auto& [unused, key] : store) {
        text << '[' << key.path << "]\n";
        for (const auto& [name, data] : key.values)
            text << Quote(name) << '=' << Quote(data) << '\n';
    }
    const std::string bytes = text.str();
    const win::files::ReplaceRules rules{.rule = win::files::FileRule::UsersFile, .durable = true};
    const win::files::Replacement written = win::files::ReplaceFile(
        path, rules, [&](int fd) { return win::files::WriteAllBytes(fd, bytes); });
    return written.replaced ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// HKEY_CURRENT_USER with "\Software\X" gives "HKEY_CURRENT_USER\Software\X". An empty or null
// subkey gives the base itself, and a null handle gives none.
std::optional<std::string> FullPath(HKEY hKey, LPCSTR subKey) {
    std::string base;
    if (auto hive = HiveName(hKey)) {
        base = *hive;
    } else if (hKey) {
        base = reinterpret_cast<OpenKey*>(hKey)->path;
    } else {
        return std::nullopt;
    }
    std::string sub = subKey ? subKey : "";
    while (!sub.empty() && sub.front() == '\\') sub.erase(0, 1);
    return sub.empty() ? base : base + "\\" + sub;
}

// Only the exact text "0" turns the defaults off through the environment.
bool SupplyDefaults() {
    const char* env = std::getenv("QB_REGISTRY_DEFAULTS");
    return g_supplyDefaults && !(env && std::strcmp(env, "0") == 0);
}

// The values a key shows, with the supplied default of the Shell Folders key.
std::optional<Values> ValuesOf(const Store& store, const std::string& path) {
    // None means the key does not exist. The Shell Folders key exists whenever defaults are on,
    // even with no file. A stored "Local AppData" wins over the supplied one, which is appended
    // last.
    const auto it = store.find(Lower(path));
    std::optional<Values> values;
    if (it != store.end()) values = it->second.values;
    if (SupplyDefaults() && SameName(path, kShellFolders)) {
        if (!values) values.emplace();
        if (FindNamed(*values, kLocalAppData) == values->end())
            values->emplace_back(kLocalAppData, win::folders::UserData());
    }
    return values;
}

// "abc" needs 4 bytes. With *size 3 the answer is ERROR_MORE_DATA and *size becomes 4. With 10,
// the text and its NUL are copied and *size becomes 4, or 3 when countNul is false. A buffer
// without a size is refused; neither given is a no-op.
LONG CopyText(const std::string& text, char* buffer, DWORD* size, bool countNul) {
    const auto needed = static_cast<DWORD>(text.size() + 1);
    if (!size) return buffer ? ERROR_INVALID_HANDLE : ERROR_SUCCESS;
    if (!buffer) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, text.c_str(), needed);
    *size = countNul ? needed : needed - 1;
    return ERROR_SUCCESS;
}

// Sets the value `name` of the key at `path` in the store, making the key when it has none.
void SetStoredValue(Store& store, const std::string& path, const std::string& name,
                    const std::string& data) {
    // operator[] makes an empty key, and an empty spelling marks it as new, so an existing key
    // keeps its spelling.
    Key& stored = store[Lower(path)];
    if (stored.path.empty()) stored.path = path;
    auto it = FindNamed(stored.values, name);
    if (it != stored.values.end())
        it->second = data;
    else
        stored.values.emplace_back(name, data);
}

// A value's text: up to its first NUL within cbData bytes.
std::string TextOf(const BYTE* lpData, DWORD cbData) {
    const char* bytes = reinterpret_cast<const char*>(lpData);
    // strnlen stops at cbData, so data without a NUL is cut at cbData bytes; null data gives "".
    return bytes ? std::string(bytes, strnlen(bytes, cbData)) : "";
}

OpenKey* Opened(HKEY hKey) {
    return HiveName(hKey) || !hKey ? nullptr : reinterpret_cast<OpenKey*>(hKey);
}

}  // namespace

namespace win::registry {

// An empty QB_REGISTRY_FILE counts as unset.
std::string StorePath() {
    const char* file = std::getenv("QB_REGISTRY_FILE");
    if (file && *file) return file;
    return win::folders::QuirebreakConfig() + "/registry";
}

// Reads the file afresh and bypasses ValuesOf, so the supplied default never shows here.
std::optional<std::string> StoredValue(HKEY hive, const std::string& key, const std::string& name) {
    const auto path = FullPath(hive, key.c_str());
    if (!path) return std::nullopt;
    const Store store = LoadStore();
    const auto it = store.find(Lower(*path));
    if (it == store.end()) return std::nullopt;
    const auto value = FindNamed(it->second.values, name);
    if (value == it->second.values.end()) return std::nullopt;
    return value->second;
}

// All settings go into one loaded store before the single save. A setting with a bad handle
// returns before saving, so none of the batch is written.
LONG SetValues(const std::vector<ValueSetting>& settings) {
    if (settings.empty()) return ERROR_SUCCESS;
    Store store = LoadStore();
    for (const ValueSetting& setting : settings) {
        const auto path = FullPath(setting.hive, setting.key.c_str());
        if (!path) return ERROR_INVALID_HANDLE;
        SetStoredValue(store, *path, setting.name, setting.data);
    }
    return SaveStore(store);
}

}  // namespace win::registry

namespace win::testing {
void SetRegistryDefaults(bool supply) { g_supplyDefaults = supply; }
}  // namespace win::testing

// The result is cleared first, so every failure after this leaves a null handle.
LONG RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, HKEY* phkResult) {
    if (!phkResult) return ERROR_INVALID_HANDLE;
    *phkResult = nullptr;
    const auto path = FullPath(hKey, lpSubKey);
    if (!path) return ERROR_INVALID_HANDLE;
    auto values = ValuesOf(LoadStore(), *path);
    if (!values) return ERROR_FILE_NOT_FOUND;
    *phkResult = reinterpret_cast<HKEY>(new OpenKey{*path, std::move(*values)});
    return ERROR_SUCCESS;
}

// The file is written only when the key is new; the key is then opened like any other, reading the
// file again.
LONG RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, HKEY* phkResult) {
    if (!phkResult) return ERROR_INVALID_HANDLE;
    const auto path = FullPath(hKey, lpSubKey);
    if (!path) return ERROR_INVALID_HANDLE;
    Store store = LoadStore();
    if (!store.count(Lower(*path))) {
        store[Lower(*path)].path = *path;
        if (const LONG saved = SaveStore(store); saved != ERROR_SUCCESS) return saved;
    }
    return RegOpenKeyA(hKey, lpSubKey, phkResult);
}

// Hive handles and null are refused; a handle must not be used after it is closed.
LONG RegCloseKey(HKEY hKey) {
    OpenKey* key = Opened(hKey);
    if (!key) return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, DWORD* lpcchValueName, DWORD*,
                   DWORD* lpType, BYTE* lpData, DWORD* lpcbData) {
    OpenKey* key = Opened(hKey);
    if (!key || !lpValueName || !lpcchValueName) return ERROR_INVALID_HANDLE;
    // The index counts the snapshot's values, the supplied default included.
    if (dwIndex >= key->values.size()) return ERROR_NO_MORE_ITEMS;
    const auto& [name, data] = key->values[dwIndex];
    // Both sizes are checked before anything is copied, so on ERROR_MORE_DATA neither buffer nor
    // either size changes.
    if (*lpcchValueName < name.size() + 1 || (lpData && lpcbData && *lpcbData < data.size() + 1))
        return ERROR_MORE_DATA;
    CopyText(name, lpValueName, lpcchValueName, false);
    if (lpType) *lpType = REG_SZ;
    return CopyText(data, reinterpret_cast<char*>(lpData), lpcbData, true);
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, DWORD*, DWORD* lpType, BYTE* lpData,
                      DWORD* lpcbData) {
    OpenKey* key = Opened(hKey);
    if (!key) return ERROR_INVALID_HANDLE;
    // A null name means "", the key's default value, matched like any other name.
    const auto value = FindNamed(key->values, lpValueName ? lpValueName : "");
    if (value == key->values.end()) return ERROR_FILE_NOT_FOUND;
    if (lpType) *lpType = REG_SZ;
    return CopyText(value->second, reinterpret_cast<char*>(lpData), lpcbData, true);
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                    DWORD cbData) {
    OpenKey* key = Opened(hKey);
    // Only REG_SZ is accepted; other types are refused as ERROR_INVALID_HANDLE.
    if (!key || dwType != REG_SZ) return ERROR_INVALID_HANDLE;
    const std::string name = lpValueName ? lpValueName : "";
    const std::string data = TextOf(lpData, cbData);
    // Reloading before the change keeps values that other handles wrote after this key was opened.
    Store store = LoadStore();
    SetStoredValue(store, key->path, name, data);
    if (const LONG saved = SaveStore(store); saved != ERROR_SUCCESS) return saved;
    // The snapshot is updated only after the save succeeds, so this handle sees its own write;
    // other open handles keep their old snapshots.
    auto mine = FindNamed(key->values, name);
    if (mine != key->values.end())
        mine->second = data;
    else
        key->values.emplace_back(name, data);
    return ERROR_SUCCESS;
}
