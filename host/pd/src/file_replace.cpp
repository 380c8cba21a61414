#include "file_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "win/file_system.h"
#include "win/interrupted_files.h"

namespace qbhost::pd {
namespace {

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

Error writeFailed(const std::string& path, const std::string& what) {
    return Error{ErrorKind::WriteFailed, "cannot save " + path + ": " + what};
}

// A target that another program holds locked is in use: like the home platform, the host does
// not replace a file that is open elsewhere. Answers "" or why the file cannot be replaced; on
// success `lockFd` keeps the target locked (or -1 when there is no target) until the rename.
// The open does not wait: a target that is a FIFO without a writer is replaced like a file.
std::string lockTarget(const std::string& path, int& lockFd) {
    lockFd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (lockFd < 0) return "";
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        close(lockFd);
        lockFd = -1;
        return "the file is in use by another program";
    }
    return "";
}

// The temporary file's path: "." + the target's name + ".XXXXXX" in the target's folder. The name
// is shortened (never inside a UTF-8 sequence) so that the temporary name fits the folder's limit
// even when the target's name uses all of it.
std::string tempPathFor(const std::string& folder, const std::string& name) {
    constexpr std::size_t kAdded = 8;  // "." and ".XXXXXX"
    return folder + "/." + NameFittingFolder(folder, name, kAdded) + ".XXXXXX";
}

// Creates the temporary file, its path's trailing "XXXXXX" made unique. The kernel gives it the
// mode of any new file (0666 less the umask or the folder's default ACL), so nothing has to read
// the umask. Answers the descriptor, or -1 with errno set.
int createTemp(std::string& temp) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = temp.size() - 6; i < temp.size(); ++i)
            temp[i] = kLetters[pick(random)];
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

Status replaceFile(const std::string& path, const std::function<std::string(int)>& write) {
    const std::string folder = folderOf(path);
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return writeFailed(path, "the path names a folder");

    std::string temp = tempPathFor(folder, name);
    const int fd = createTemp(temp);
    if (fd < 0) {
        return writeFailed(path, "cannot create a file in " + folder + ": " + std::strerror(errno));
    }
    // A signal that ends the process during the save removes the temporary file.
    win::interrupted::RecordedFile inProgress(temp);
    std::string failure = write(fd);
    // The bytes must be on the disk before the rename makes them the target.
    if (failure.empty() && fsync(fd) != 0) failure = std::strerror(errno);
    if (close(fd) != 0 && failure.empty()) failure = std::strerror(errno);
    int lockFd = -1;
    if (failure.empty()) failure = lockTarget(path, lockFd);
    if (failure.empty() && std::rename(temp.c_str(), path.c_str()) != 0) {
        failure = std::strerror(errno);
    }
    if (lockFd >= 0) close(lockFd);
    if (!failure.empty()) {
        unlink(temp.c_str());
        return writeFailed(path, failure);
    }
    return {};
}

}  // namespace qbhost::pd
