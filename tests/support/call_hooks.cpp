/*
 * Defines pread, fsync, flock and unlink with C linkage, so the test binary's definitions replace
 * the system's. Each one calls the matching hook in g_hooks if a test has set one. Otherwise it
 * calls the next definition that dlsym(RTLD_NEXT) finds. ScopedCallHooks fills g_hooks for its
 * lifetime and resets it on destruction.
 */
#include "call_hooks.h"

#include <dlfcn.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

namespace qbtest {
namespace {

// Shared by all four wrappers; an empty std::function member sends that call to the system.
CallHooks g_hooks;

template <class Function>
Function* Next(const char* name) {
    // RTLD_NEXT skips this binary's own definition, so the lookup cannot land back in the wrappers
    // below.
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

ScopedCallHooks::ScopedCallHooks(CallHooks hooks) { g_hooks = std::move(hooks); }
// Scopes do not stack: the end of an inner scope clears every hook, the outer scope's included.
ScopedCallHooks::~ScopedCallHooks() { g_hooks = {}; }

ssize_t RealPread(int fd, void* buffer, size_t count, off_t offset) {
    // The function-local static means each lookup happens once, on first use.
    static auto* real = Next<ssize_t(int, void*, size_t, off_t)>("pread");
    return real(fd, buffer, count, offset);
}
int RealFsync(int fd) {
    static auto* real = Next<int(int)>("fsync");
    return real(fd);
}
int RealFlock(int fd, int operation) {
    static auto* real = Next<int(int, int)>("flock");
    return real(fd, operation);
}
int RealUnlink(const char* path) {
    static auto* real = Next<int(const char*)>("unlink");
    return real(path);
}

}  // namespace qbtest

using qbtest::g_hooks;

extern "C" {

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    return g_hooks.pread ? g_hooks.pread(fd, buffer, count, offset)
                         : qbtest::RealPread(fd, buffer, count, offset);
}
int fsync(int fd) { return g_hooks.fsync ? g_hooks.fsync(fd) : qbtest::RealFsync(fd); }
int flock(int fd, int operation) noexcept {
    return g_hooks.flock ? g_hooks.flock(fd, operation) : qbtest::RealFlock(fd, operation);
}
int unlink(const char* path) noexcept {
    return g_hooks.unlink ? g_hooks.unlink(path) : qbtest::RealUnlink(path);
}

}  // extern "C"
