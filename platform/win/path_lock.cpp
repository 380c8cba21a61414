#include "win/path_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "win/file_system.h"

namespace win {

std::string PathLock::LockFileOf(const std::string& path) {
    const std::filesystem::path target(path);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    const std::string name = target.filename().string();
    constexpr std::size_t kAdded = 6;  // "." and ".lock"
    return (std::filesystem::path(folder) /
            ("." + NameFittingFolder(folder, name, kAdded) + ".lock"))
        .string();
}

PathLock::Outcome PathLock::TryLock(const std::string& path, int& osError) {
    Unlock();
    const std::string lockFile = LockFileOf(path);
    // A holder that lets go removes the file: a lock taken on a removed file locks nothing.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A lock file made here is recorded before an ending signal can leave it behind.
        interrupted::EndingSignalsHeld together;
        const int fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            osError = errno;
            return Outcome::Unavailable;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            osError = errno;
            close(fd);
            return osError == EWOULDBLOCK ? Outcome::Busy : Outcome::Unavailable;
        }
        struct stat locked {
        }, named{};
        if (fstat(fd, &locked) == 0 && lstat(lockFile.c_str(), &named) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            fd_ = fd;
            lockFile_ = lockFile;
            record_.Record(lockFile);
            return Outcome::Held;
        }
        close(fd);
    }
    osError = EAGAIN;
    return Outcome::Busy;
}

void PathLock::Unlock() {
    if (fd_ < 0) return;
    {
        // Forgotten first: once the file is gone another process may make a lock file of the
        // same name, which this record must not remove.
        interrupted::EndingSignalsHeld together;
        record_.Forget();
        unlink(lockFile_.c_str());
    }
    close(fd_);
    fd_ = -1;
}

}  // namespace win
