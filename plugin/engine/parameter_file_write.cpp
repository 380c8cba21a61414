#include "engine/parameter_file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "win/path_parts.h"

namespace {

constexpr mode_t kNewFileMode = 0600;

bool WriteAll(int fd, const std::string& content) {
    const char* next = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = write(fd, next, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// The file behind every symbolic link of `path`; `path` itself when it does not exist yet.
std::string ResolvedPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string target = resolved;
    std::free(resolved);
    return target;
}

enum class Replaced { Done, Failed, NotPossible };

// The new bytes in a temporary file beside `target`, with the old file's mode and owner (or
// those of a new file), renamed over it. NotPossible when no such file can be made (a folder
// that takes no new files, an owner that cannot be given); nothing is left behind then.
Replaced ReplaceByRename(const std::string& target, const std::string& content,
                         const struct stat* old) {
    std::string temp = win::paths::FolderOf(target) + "/.qbparams-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return Replaced::NotPossible;
    const bool owned = !old || fchown(fd, old->st_uid, old->st_gid) == 0;
    if (!owned || fchmod(fd, old ? old->st_mode & 07777 : kNewFileMode) != 0) {
        close(fd);
        unlink(temp.c_str());
        return Replaced::NotPossible;
    }
    bool ok = WriteAll(fd, content) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok ? Replaced::Done : Replaced::Failed;
}

// The new bytes over the old ones, the rest cut; the file (and every name of it) stays the same.
bool WriteInPlace(const std::string& path, const std::string& content, int createFlag) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | createFlag, kNewFileMode);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, content) && ftruncate(fd, static_cast<off_t>(content.size())) == 0 &&
              fsync(fd) == 0;
    return close(fd) == 0 && ok;
}

// An access list beyond the mode would not come along to a new file.
bool HasAccessList(const std::string& path) {
    return getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) > 0;
}

}  // namespace

bool WriteParameterFileBytes(const std::string& path, const std::string& content) {
    const std::string target = ResolvedPath(path);
    struct stat st {};
    if (stat(target.c_str(), &st) != 0) {
        struct stat link {};
        // A link to a file that does not exist yet: the file is made where the link points.
        if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return WriteInPlace(path, content, O_CREAT);
        return ReplaceByRename(target, content, nullptr) == Replaced::Done;
    }
    if (!S_ISREG(st.st_mode) || access(target.c_str(), W_OK) != 0) return false;
    if (st.st_nlink == 1 && !HasAccessList(target)) {
        const Replaced replaced = ReplaceByRename(target, content, &st);
        if (replaced != Replaced::NotPossible) return replaced == Replaced::Done;
    }
    return WriteInPlace(target, content, 0);
}
