#include "cli/registration.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "cli/help_page.h"
#include "win/file_replace.h"
#include "win/registry.h"
#include "win/user_folders.h"

namespace qbviewer::cli {
namespace {

std::string ReadValue(HKEY key, const char* name) {
    std::vector<char> data(4096);
    DWORD size = static_cast<DWORD>(data.size());
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                         &size) != ERROR_SUCCESS) {
        return {};
    }
    return std::string(data.data());
}

enum class Rewrite {
    WhenDifferent,  // the value must hold data
    UnlessOwn,      // a value of the user's own is kept: not empty, not data, not the data folder
};

// Whether the value of `name` under the key is to be set to `data` by the rule: never when the
// store holds it already. (The registry supplies the data folder as "Local AppData" when the
// store has none; that value is no one's own, so it is written: into the store, or replaced by
// the private folder of a --defaults run.)
bool NeedsValue(HKEY hive, const char* keyPath, const char* name, const std::string& data,
                Rewrite rule) {
    std::string current;
    if (HKEY key = nullptr; RegOpenKeyA(hive, keyPath, &key) == ERROR_SUCCESS) {
        current = ReadValue(key, name);
        RegCloseKey(key);
    }
    if (rule == Rewrite::WhenDifferent) return current != data;
    // The data shown already is written only when the registry supplied it, not the store.
    if (current == data) return win::registry::StoredValue(hive, keyPath, name) != data;
    return current.empty() || current == win::folders::UserData();
}

std::string EnsureLink(const std::string& link, const std::string& target) {
    std::vector<char> current(4096);
    ssize_t length = readlink(link.c_str(), current.data(), current.size() - 1);
    if (length >= 0 && std::string(current.data(), length) == target) return {};
    if (unlink(link.c_str()) != 0 && errno != ENOENT) {
        return "cannot replace " + link + ": " + std::strerror(errno);
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        return "cannot link " + link + " to " + target + ": " + std::strerror(errno);
    }
    return {};
}

// Writes the help page when the file does not hold it already (a page of an earlier version is
// replaced).
std::string EnsureHelpPage(const std::string& path) {
    const std::string page = HelpPageHtml();
    std::ifstream current(path, std::ios::binary);
    if (current && std::string(std::istreambuf_iterator<char>(current), {}) == page) return {};
    // The page is written again at every start that finds it changed: it needs no sync.
    const win::files::ReplaceRules rules{.rule = win::files::FileRule::NewFile, .durable = false};
    const win::files::Replacement written = win::files::ReplaceFile(
        path, rules, [&](int fd) { return win::files::WriteAllBytes(fd, page); });
    if (!written.problem.empty())
        return "cannot write the help file " + path + ": " + written.problem;
    return {};
}

}  // namespace

std::string InstallFolder() { return win::folders::UserData() + "/quirebreak"; }

std::string RegisterPlugin(const std::string& module) {
    return RegisterPlugin(module, InstallFolder(), win::folders::UserData());
}

std::string RegisterPlugin(const std::string& module, const std::string& folder,
                           const std::string& localAppData) {
    if (!win::folders::EnsureFolder(folder, 0755)) {
        return "cannot create the install folder " + folder + ": " + std::strerror(errno);
    }
    const std::string installed = folder + "/Quirebreak.api";
    if (!module.empty()) {
        if (std::string error = EnsureLink(installed, module); !error.empty()) return error;
    }
    // The plug-in opens "Quirebreak.chm"; here the help is an HTML page, and the link lets the
    // desktop open it as one (the shell's open goes by the file a link names).
    if (std::string error = EnsureHelpPage(folder + "/Quirebreak.html"); !error.empty())
        return error;
    if (std::string error = EnsureLink(folder + "/Quirebreak.chm", "Quirebreak.html");
        !error.empty())
        return error;
    // Both values go into the store in one write.
    std::vector<win::registry::ValueSetting> settings;
    if (NeedsValue(HKEY_LOCAL_MACHINE, kAppPathsKey, "", installed, Rewrite::WhenDifferent))
        settings.push_back({HKEY_LOCAL_MACHINE, kAppPathsKey, "", installed});
    if (NeedsValue(HKEY_CURRENT_USER, kShellFoldersKey, kLocalAppDataValue, localAppData,
                   Rewrite::UnlessOwn))
        settings.push_back({HKEY_CURRENT_USER, kShellFoldersKey, kLocalAppDataValue, localAppData});
    if (win::registry::SetValues(settings) != ERROR_SUCCESS) {
        std::string names;
        for (const auto& setting : settings) {
            names += std::string(names.empty() ? "" : " and ") +
                     (setting.hive == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE\\"
                                                         : "HKEY_CURRENT_USER\\") +
                     setting.key + "\\" + (setting.name.empty() ? "(default)" : setting.name);
        }
        return "cannot write the registry value " + names + " in " + win::registry::StorePath();
    }
    return {};
}

}  // namespace qbviewer::cli
