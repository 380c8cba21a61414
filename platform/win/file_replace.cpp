#include "win/file_replace.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "win/file_system.h"
#include "win/interrupted_files.h"
#include "win/path_parts.h"

namespace win::files {
namespace {

constexpr mode_t kAnyNewFileMode = 0666;    // less the umask or the folder's default ACL
constexpr mode_t kUsersNewFileMode = 0600;  // the user's own settings stay private

std::string SystemError() { return std::strerror(errno); }

// The temporary file's path: "." + the target's name + ".XXXXXX" in the target's folder. The name
// is shortened (never inside a UTF-8 sequence) so that the temporary name fits the folder's limit
// even when the target's name uses all of it.
std::string TempPattern(const std::string& folder, const std::string& name) {
    constexpr std::size_t kAdded = 8;  // "." and ".XXXXXX"
    return folder + "/." + NameFittingFolder(folder, name, kAdded) + ".XXXXXX";
}

// Creates the temporary file, its path's trailing "XXXXXX" made unique, with `mode` (less the
// umask). Answers the descriptor, or -1 with errno set. The letters are libsodium's draws: the
// system's random source (which the fuzz build replaces with a seeded one).
int CreateTemp(std::string& temp, mode_t mode) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    if (sodium_init() < 0) return -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = temp.size() - 6; i < temp.size(); ++i)
            temp[i] = kLetters[randombytes_uniform(sizeof kLetters - 1)];
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// A target that another program holds locked is in use: like the home platform, such a file is
// not replaced. Answers "" or why the file cannot be replaced; on success `lockFd` keeps the
// target locked (or -1 when there is no target) until the rename. The open does not wait: a
// target that is a FIFO without a writer is replaced like a file.
std::string LockTarget(const std::string& path, int& lockFd) {
    lockFd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (lockFd < 0) return "";
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        close(lockFd);
        lockFd = -1;
        return "the file is in use by another program";
    }
    return "";
}

// The rename reaches the disk with the folder's entries; a file system that cannot sync a
// folder (EINVAL) keeps its entries by its own rules.
std::string SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return "cannot open the folder " + folder + ": " + SystemError();
    std::string failure;
    if (fsync(fd) != 0 && errno != EINVAL)
        failure = "cannot sync the folder " + folder + ": " + SystemError();
    close(fd);
    return failure;
}

// Closes a descriptor when the scope ends, a throw included, unless it was closed (set to -1).
struct ClosedAtEnd {
    int& fd;
    ~ClosedAtEnd() {
        if (fd >= 0) close(fd);
    }
};

// The temporary file of one replacement. It is recorded for removal on an ending signal from
// its creation to its rename (a signal between the two steps waits for the second), and closed
// and removed unless it was renamed over the target, also when the content's writer throws.
class TempFile {
  public:
    TempFile(std::string pattern, mode_t mode) : path_(std::move(pattern)) {
        win::interrupted::EndingSignalsHeld together;
        fd_ = CreateTemp(path_, mode);
        created_ = fd_ >= 0;
        if (created_) record_.Record(path_);
    }
    ~TempFile() {
        const ClosedAtEnd closer{fd_};
        if (!created_) return;
        win::interrupted::EndingSignalsHeld together;
        record_.Forget();
        unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return fd_; }
    // Answers "" or the system's reason.
    std::string Close() {
        const int fd = std::exchange(fd_, -1);
        return close(fd) == 0 ? "" : SystemError();
    }
    std::string RenameOver(const std::string& target) {
        win::interrupted::EndingSignalsHeld together;
        if (std::rename(path_.c_str(), target.c_str()) != 0) return SystemError();
        created_ = false;
        record_.Forget();
        win::interrupted::FileRenamedInto(target);
        return "";
    }

  private:
    std::string path_;
    int fd_ = -1;
    bool created_ = false;  // and not renamed
    win::interrupted::RecordedFile record_;
};

enum class Outcome { Done, Failed, NotPossible };

// The content in a temporary file beside `target`, renamed over it. With a UsersFile rule the
// temporary file takes the old file's mode and owner (or the private mode of a new one);
// NotPossible (with nothing left behind) when no such file can be made.
Outcome ReplaceByRename(const std::string& target, const ReplaceRules& rules,
                        const struct stat* old, const WriteContent& write, Replacement& result) {
    const std::string folder = win::paths::FolderOf(target);
    const bool users = rules.rule == FileRule::UsersFile;
    TempFile temp(TempPattern(folder, win::paths::NameOf(target)),
                  users ? kUsersNewFileMode : kAnyNewFileMode);
    if (temp.fd() < 0) {
        result.problem = "cannot create a file in " + folder + ": " + SystemError();
        return users ? Outcome::NotPossible : Outcome::Failed;
    }
    if (users && old &&
        (fchown(temp.fd(), old->st_uid, old->st_gid) != 0 ||
         fchmod(temp.fd(), old->st_mode & 07777) != 0)) {
        return Outcome::NotPossible;
    }
    std::string failure = write(temp.fd());
    if (failure.empty() && rules.durable && fsync(temp.fd()) != 0) failure = SystemError();
    if (const std::string closed = temp.Close(); failure.empty()) failure = closed;
    int lockFd = -1;
    if (failure.empty() && rules.refuseLockedTarget) failure = LockTarget(target, lockFd);
    if (failure.empty()) failure = temp.RenameOver(target);
    if (lockFd >= 0) close(lockFd);
    if (!failure.empty()) {
        result.problem = failure;
        return Outcome::Failed;
    }
    result.replaced = true;
    if (rules.durable) {
        if (const std::string unsynced = SyncFolder(folder); !unsynced.empty())
            result.problem = "the file was replaced, but " + unsynced;
    }
    return Outcome::Done;
}

// The content over the old bytes, the rest cut; the file (and every name of it) stays the same.
std::string WriteInPlace(const std::string& path, const ReplaceRules& rules, int createFlag,
                         const WriteContent& write) {
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | createFlag, kUsersNewFileMode);
    if (fd < 0) return SystemError();
    const ClosedAtEnd closer{fd};
    std::string failure = write(fd);
    if (failure.empty()) {
        const off_t end = lseek(fd, 0, SEEK_CUR);
        if (end < 0 || ftruncate(fd, end) != 0) failure = SystemError();
    }
    if (failure.empty() && rules.durable && fsync(fd) != 0) failure = SystemError();
    if (close(std::exchange(fd, -1)) != 0 && failure.empty()) failure = SystemError();
    return failure;
}

// A write in place replaced the content unless it failed; a failed write may have changed it.
Replacement InPlace(std::string failure) {
    return {.replaced = failure.empty(), .problem = std::move(failure)};
}

// The file behind every symbolic link of `path`; `path` itself when it does not exist yet.
std::string ResolvedPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string target = resolved;
    std::free(resolved);
    return target;
}

// An access list beyond the mode would not come along to a new file.
bool HasAccessList(const std::string& path) {
    return getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) > 0;
}

Replacement ReplaceUsersFile(const std::string& path, const ReplaceRules& rules,
                             const WriteContent& write) {
    const std::string target = ResolvedPath(path);
    Replacement result;
    struct stat st {};
    if (stat(target.c_str(), &st) != 0) {
        struct stat link {};
        // A link to a file that does not exist yet: the file is made where the link points.
        if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return InPlace(WriteInPlace(path, rules, O_CREAT, write));
        ReplaceByRename(target, rules, nullptr, write, result);
        return result;
    }
    if (!S_ISREG(st.st_mode)) return {.problem = "not a regular file"};
    if (access(target.c_str(), W_OK) != 0) return {.problem = SystemError()};
    if (st.st_nlink == 1 && !HasAccessList(target)) {
        if (ReplaceByRename(target, rules, &st, write, result) != Outcome::NotPossible)
            return result;
    }
    return InPlace(WriteInPlace(target, rules, 0, write));
}

}  // namespace

std::string WriteAllBytes(int fd, const std::string& bytes) {
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return SystemError();
        if (written == 0) return "nothing was written";
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return "";
}

Replacement ReplaceFile(const std::string& path, const ReplaceRules& rules,
                        const WriteContent& write) {
    if (win::paths::NameOf(path).empty()) return {.problem = "the path names a folder"};
    if (rules.rule == FileRule::UsersFile) return ReplaceUsersFile(path, rules, write);
    Replacement result;
    ReplaceByRename(path, rules, nullptr, write, result);
    return result;
}

}  // namespace win::files
