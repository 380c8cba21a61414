/*
 * Decides whether the effective user may create entries in a directory. A path is first normalised
 * by dropping trailing slashes. It is refused when it is in the in-process deny set, is listed in
 * QB_DENY_WRITE, is not a directory, or fails the write-and-search access check. SetWriteDenied
 * adds paths to the deny set and removes them, in the same normalised form.
 */
#include "win/write_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string_view>

namespace {

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// A function-local static, so the set exists the first time it is used, whatever the order of
// static initialisation.
std::set<std::string>& DeniedFolders() {
    static std::set<std::string> denied;
    return denied;
}

// Empty entries are skipped, and each entry loses its trailing slashes before comparison. For
// example, "/a/::/b" denies "/a" and "/b".
bool DeniedByEnvironment(const std::string& directory) {
    const char* list = std::getenv("QB_DENY_WRITE");
    if (!list) return false;
    std::string_view rest = list;
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string entry(rest.substr(0, colon));
        if (!entry.empty() && WithoutTrailingSlashes(entry) == directory) return true;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

}  // namespace

BOOL HasDirectoryWriteAccess(LPCSTR directory) {
    // A null or empty directory is refused before any lookup.
    if (!directory || !*directory) return FALSE;
    const std::string dir = WithoutTrailingSlashes(directory);
    if (DeniedFolders().count(dir) || DeniedByEnvironment(dir)) return FALSE;
    struct stat st {};
    // stat follows symbolic links, so a link to a directory passes; a missing path or a
    // non-directory returns FALSE.
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return FALSE;
    // Creating an entry needs write and search permission on the folder, for the effective user.
    return faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? TRUE : FALSE;
}

namespace win::testing {

void SetWriteDenied(const std::string& directory, bool deny) {
    const std::string dir = WithoutTrailingSlashes(directory);
    if (deny)
        DeniedFolders().insert(dir);
    else
        DeniedFolders().erase(dir);
}

}  // namespace win::testing
