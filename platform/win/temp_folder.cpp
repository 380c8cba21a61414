#include "win/temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "win/path_parts.h"
#include "win/user_folders.h"

namespace win::folders {
namespace {

constexpr mode_t kOpenToOthers = S_IRWXG | S_IRWXO;

// A folder of the user's own that no one else may read, write or enter: the files written into
// it get the usual mode (0644), so only the folder keeps them from other users.
bool IsPrivateFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & kOpenToOthers) == 0;
}

std::string WithSeparator(std::string folder) {
    if (folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

bool EnsurePrivateFolder(const std::string& path) {
    if (path.empty()) return false;
    struct stat parent {};
    const std::string up = win::paths::FolderOf(path);
    if (up != path && stat(up.c_str(), &parent) != 0 && !EnsurePrivateFolder(up)) return false;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
        return false;
    }
    return (info.st_mode & kOpenToOthers) == 0 || chmod(path.c_str(), 0700) == 0;
}

std::string CacheTemporaryFolder() { return UserCache() + "/quirebreak/tmp"; }

std::string PrivateTemporaryFolder() {
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir && tmpdir[0] == '/' && IsPrivateFolder(tmpdir)) {
        return WithSeparator(tmpdir);
    }
    const std::string folder = CacheTemporaryFolder();
    return EnsurePrivateFolder(folder) ? WithSeparator(folder) : std::string();
}

}  // namespace win::folders
