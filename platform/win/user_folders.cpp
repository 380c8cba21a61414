/*
 * Resolves the current user's home, configuration, data, cache and desktop folders, and creates
 * missing folders. Home prefers an absolute HOME, then the password entry of the effective user,
 * then "/", and strips trailing slashes. Each XDG folder takes its variable only when it is
 * absolute, otherwise a fixed path under Home. EnsureFolder creates missing parents first, and
 * SHGetSpecialFolderPathA uses Desktop and EnsureFolder for the one folder id it accepts.
 */
#include "win/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "win/path_parts.h"

namespace win::folders {
namespace {

// A variable that is unset, empty or relative gives "", which each caller treats as absent and
// replaces with its fallback.
std::string AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : "";
}

}  // namespace

std::string Home() {
    std::string home = AbsoluteEnv("HOME");
    if (home.empty()) {
        if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (home.empty()) home = "/";
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home;
}

std::string UserConfig() {
    std::string dir = AbsoluteEnv("XDG_CONFIG_HOME");
    return dir.empty() ? Home() + "/.config" : dir;
}

std::string UserData() {
    std::string dir = AbsoluteEnv("XDG_DATA_HOME");
    return dir.empty() ? Home() + "/.local/share" : dir;
}

std::string UserCache() {
    std::string dir = AbsoluteEnv("XDG_CACHE_HOME");
    return dir.empty() ? Home() + "/.cache" : dir;
}

std::string QuirebreakConfig() { return UserConfig() + "/quirebreak"; }

std::string Desktop() {
    return QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))
        .toStdString();
}

bool EnsureFolder(const std::string& path, unsigned mode) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // An existing path counts as success only when it is a directory; the error_code overload does
    // not throw, so a missing path shows as not existing.
    if (std::filesystem::exists(status)) return std::filesystem::is_directory(status);
    // mkdir rather than create_directories: the last folder gets `mode` less the umask.
    const std::string parent = win::paths::FolderOf(path);
    // Parents are created first with 0755; the recursion stops once FolderOf returns the path
    // unchanged.
    if (parent != path && !EnsureFolder(parent, 0755)) return false;
    // EEXIST counts as success, because the folder may appear between the status check and mkdir.
    return mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

bool EnsureFolderOf(const std::string& path, unsigned mode) {
    return EnsureFolder(win::paths::FolderOf(path), mode);
}

}  // namespace win::folders

BOOL SHGetSpecialFolderPathA(HWND, LPSTR pszPath, int csidl, BOOL fCreate) {
    if (!pszPath || csidl != CSIDL_DESKTOP) return FALSE;
    const std::string folder = win::folders::Desktop();
    // The terminating NUL must fit too, so a 260-character path is refused.
    if (folder.size() + 1 > MAX_PATH) return FALSE;
    // The result of EnsureFolder is ignored, so the path is written out even when it could not be
    // created.
    if (fCreate) win::folders::EnsureFolder(folder, 0755);
    std::memcpy(pszPath, folder.c_str(), folder.size() + 1);
    return TRUE;
}
