// Faults that a real file system gives only rarely, for the tests of the code that must survive
// them: a test binary that links qb_call_hooks defines pread, fsync, flock and unlink itself, so
// that the libraries under test call these; each goes to the system unless a test has set a hook
// for it (ScopedCallHooks). A hook may call the system's own function (Real*). Used for short
// reads, a folder that fails to sync, and a lock file that its holder removes between a
// waiter's open and its lock.
#pragma once

#include <sys/types.h>

#include <functional>

namespace qbtest {

struct CallHooks {
    std::function<ssize_t(int fd, void* buffer, size_t count, off_t offset)> pread = nullptr;
    std::function<int(int fd)> fsync = nullptr;
    std::function<int(int fd, int operation)> flock = nullptr;
    std::function<int(const char* path)> unlink = nullptr;
};

// The hooks hold for the object's life; a call without a hook goes to the system.
class ScopedCallHooks {
  public:
    explicit ScopedCallHooks(CallHooks hooks);
    ~ScopedCallHooks();
    ScopedCallHooks(const ScopedCallHooks&) = delete;
    ScopedCallHooks& operator=(const ScopedCallHooks&) = delete;
};

ssize_t RealPread(int fd, void* buffer, size_t count, off_t offset);
int RealFsync(int fd);
int RealFlock(int fd, int operation);
int RealUnlink(const char* path);

}  // namespace qbtest
