// The lock of one output path across processes: a second process finds it busy until the holder
// lets go, the lock file goes with the holder, also when a signal ends it, a waiter whose lock
// file was removed under it tries again, a signal while letting go spares the next holder's
// lock file, and a path whose folder takes no file has no lock.
#include "win/path_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "call_hooks.h"
#include "scratch_dir.h"

namespace {

using win::PathLock;

// A child process that takes the lock of `path`, says so on a pipe, and waits for a byte to
// let go (or for a signal).
class LockHolder {
  public:
    explicit LockHolder(const std::string& path) {
        if (pipe(ready_) != 0 || pipe(release_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            win::interrupted::RemoveFilesOnSignals();
            PathLock lock;
            int osError = 0;
            const bool held = lock.TryLock(path, osError) == PathLock::Outcome::Held;
            (void)!write(ready_[1], held ? "1" : "0", 1);
            char byte;
            (void)!read(release_[0], &byte, 1);
            lock.Unlock();
            _exit(0);
        }
        char byte = 0;
        held_ = read(ready_[0], &byte, 1) == 1 && byte == '1';
    }
    ~LockHolder() {
        for (int fd : {ready_[0], ready_[1], release_[0], release_[1]}) close(fd);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    bool held() const { return held_; }
    // Lets go and answers the child's exit status, or ends it by `signal`.
    int End(int signal = 0) {
        if (signal != 0) {
            kill(pid_, signal);
        } else {
            (void)!write(release_[1], "1", 1);
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

  private:
    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool held_ = false;
};

TEST(PathLock, AnotherProcessWaitsUntilTheHolderLetsGoAndNoLockFileStays) {
    for (int signal : {0, SIGTERM}) {
        SCOPED_TRACE(signal);
        qbtest::ScratchDir dir;
        const std::string path = dir / "out.pdf";
        const std::string lockFile = PathLock::LockFileOf(path);
        EXPECT_EQ(lockFile, dir / ".out.pdf.lock");
        LockHolder holder(path);
        ASSERT_TRUE(holder.held());
        PathLock lock;
        int osError = 0;
        EXPECT_EQ(lock.TryLock(path, osError), PathLock::Outcome::Busy);
        const int status = holder.End(signal);
        if (signal != 0) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
        }
        EXPECT_FALSE(std::filesystem::exists(lockFile)) << "the holder's end removes it";
        ASSERT_EQ(lock.TryLock(path, osError), PathLock::Outcome::Held);
        EXPECT_TRUE(std::filesystem::exists(lockFile));
        lock.Unlock();
        EXPECT_FALSE(std::filesystem::exists(lockFile));
    }
}

// The holder lets go between the waiter's open of the lock file and its lock: the waiter's lock
// is then on a removed file and locks nothing, so it tries again on a new lock file, which a
// third party finds busy.
TEST(PathLock, AWaiterWhoseLockFileItsHolderRemovedTriesAgain) {
    qbtest::ScratchDir dir;
    const std::string path = dir / "out.pdf";
    PathLock holder;
    int osError = 0;
    ASSERT_EQ(holder.TryLock(path, osError), PathLock::Outcome::Held);
    PathLock waiter;
    {
        const qbtest::ScopedCallHooks holderLetsGo({.flock = [&](int fd, int operation) {
            if (holder.held()) holder.Unlock();
            return qbtest::RealFlock(fd, operation);
        }});
        ASSERT_EQ(waiter.TryLock(path, osError), PathLock::Outcome::Held);
    }
    EXPECT_FALSE(holder.held());
    EXPECT_TRUE(std::filesystem::exists(PathLock::LockFileOf(path)));
    PathLock third;
    EXPECT_EQ(third.TryLock(path, osError), PathLock::Outcome::Busy);
}

// A signal that ends the holder while it lets go, right after its lock file is removed and
// another process has made the next one: the next holder's lock file stays.
TEST(PathLock, ASignalWhileLettingGoSparesTheNextHoldersLockFile) {
    qbtest::ScratchDir dir;
    const std::string path = dir / "out.pdf";
    const std::string lockFile = PathLock::LockFileOf(path);
    const pid_t child = fork();
    if (child == 0) {
        win::interrupted::RemoveFilesOnSignals();
        PathLock lock;
        int osError = 0;
        if (lock.TryLock(path, osError) != PathLock::Outcome::Held) _exit(1);
        bool signalled = false;
        const qbtest::ScopedCallHooks nextHolderComes({.unlink = [&](const char* file) {
            const int removed = qbtest::RealUnlink(file);
            if (!signalled && lockFile == file) {
                signalled = true;
                close(open(lockFile.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666));
                raise(SIGTERM);
            }
            return removed;
        }});
        lock.Unlock();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(std::filesystem::exists(lockFile)) << "the next holder's lock file was removed";
}

TEST(PathLock, AFolderThatTakesNoFileHasNoLock) {
    qbtest::ScratchDir dir;
    PathLock lock;
    int osError = 0;
    EXPECT_EQ(lock.TryLock(dir / "missing/out.pdf", osError), PathLock::Outcome::Unavailable);
    EXPECT_EQ(osError, ENOENT);
    EXPECT_FALSE(lock.held());
}

}  // namespace
