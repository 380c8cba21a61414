/*
 * Reads the process's size in pages from the first field of /proc/self/statm and forks. The child
 * sets RLIMIT_AS to that size plus spareBytes, then runs body. The parent waits and turns the
 * child's end into one exit code.
 */
#include "spare_address_space.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace qbtest {
namespace {

std::size_t AddressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

int ExitStatusWithSpareAddressSpace(std::size_t spareBytes, const std::function<int()>& body) {
    const rlim_t limit = AddressSpaceInUse() + spareBytes;
    const pid_t child = fork();
    if (child < 0) return 127;
    if (child == 0) {
        const rlimit cap{limit, limit};
        if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(126);
        // _exit skips the atexit handlers and stream flushes inherited from the test process.
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return 127;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace qbtest
