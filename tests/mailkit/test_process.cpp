/*
 * Starts children with posix_spawn from an argument vector, with no shell in between. RunProgram
 * sends the child's standard output and error to /dev/null and polls until it ends. ChildProcess
 * wires the child's standard input and output to pipes and buffers the output into lines. On
 * destruction it closes both pipes, sends SIGTERM, and falls back to SIGKILL. Each wait is bounded
 * by kHangCeiling, counted from the start of that wait, and ends early as soon as the child
 * answers or exits.
 */
#include "test_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

// Passed to posix_spawn so the child inherits the test's current environment, including the
// variables the tests have set.
extern char** environ;

namespace mailtest {
namespace {

struct Pipe {
    int read = -1, write = -1;
};

// Both ends close on exec, so no other child keeps them open; the child gets its ends through
// the spawn's dup2, which clears the flag.
Pipe MakePipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    return {fds[0], fds[1]};
}

// Starts the program with the file actions given.
pid_t Spawn(const std::vector<std::string>& argv, posix_spawn_file_actions_t& actions) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // This is posix_spawn, not posix_spawnp, so argv[0] must be a full path. The c_str pointers
    // stay valid because argv outlives the call.
    const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    // The actions are destroyed here on both success and failure, so callers must not destroy them
    // again.
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
    return pid;
}

// Waits for the child's end up to the ceiling; the status once it has ended.
std::optional<int> WaitForExit(pid_t pid) {
    const auto ceiling = std::chrono::steady_clock::now() + kHangCeiling;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        // A waitpid error is returned as status 0, which callers read as a normal exit with status
        // 0.
        if (done < 0) return 0;
        if (std::chrono::steady_clock::now() >= ceiling) return std::nullopt;
        // Polling every 10 ms ends the wait within about that long after the child exits.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void Kill(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    // The blocking wait reaps the killed child so it does not remain a zombie.
    waitpid(pid, &status, 0);
}

}  // namespace

int RunProgram(const std::vector<std::string>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Order matters: fd 1 is first opened on /dev/null and then copied to fd 2, so both streams
    // are discarded.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const pid_t pid = Spawn(argv, actions);
    const std::optional<int> status = WaitForExit(pid);
    if (!status) {
        Kill(pid);
        throw std::runtime_error(argv[0] + " hung: still running after " +
                                 std::to_string(kHangCeiling.count()) + " minutes");
    }
    if (!WIFEXITED(*status)) throw std::runtime_error(argv[0] + " was ended by a signal");
    return WEXITSTATUS(*status);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    const Pipe input = MakePipe(), output = MakePipe();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.read, 0);
    posix_spawn_file_actions_adddup2(&actions, output.write, 1);
    try {
        pid_ = Spawn(argv, actions);
    } catch (...) {
        // When the spawn fails, no child holds any end, so all four descriptors are closed here.
        for (int fd : {input.read, input.write, output.read, output.write}) close(fd);
        throw;
    }
    // The parent closes its copies of the child's ends. The output pipe then reaches end-of-file
    // once the child exits, and the child alone holds the read end of its input.
    close(input.read);
    close(output.write);
    input_ = input.write;
    output_ = output.read;
}

ChildProcess::~ChildProcess() {
    close(input_);
    close(output_);
    // A status already stored by ExitDescription means the child has been reaped, so its pid must
    // not be signalled again.
    if (status_) return;
    kill(pid_, SIGTERM);
    if (!WaitForExit(pid_)) Kill(pid_);
}

std::optional<std::string> ChildProcess::ReadLine() {
    // There is one deadline for the whole call, so retrying after EINTR does not restart the
    // ceiling.
    const auto ceiling = std::chrono::steady_clock::now() + kHangCeiling;
    for (;;) {
        // Example: if pending_ holds "port 4025\nmess", the call returns "port 4025" and keeps
        // "mess" for the next call.
        if (const auto end = pending_.find('\n'); end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            ceiling - std::chrono::steady_clock::now());
        pollfd ready{output_, POLLIN, 0};
        // A negative time left is clamped to 0, so once the deadline has passed, poll checks once
        // without blocking.
        const int polled = poll(&ready, 1, static_cast<int>(std::max<long>(left.count(), 0)));
        if (polled < 0 && errno == EINTR) continue;
        if (polled == 0)
            throw std::runtime_error("a child process printed nothing for " +
                                     std::to_string(kHangCeiling.count()) + " minutes");
        char buffer[4096];
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // A read of 0 is end-of-file, meaning the child has closed its standard output, as happens
        // when it exits.
        if (got <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string ChildProcess::ExitDescription() {
    if (!status_) {
        // The status is stored, so later calls and the destructor neither wait nor signal again.
        status_ = WaitForExit(pid_);
        if (!status_) return "is still running";
    }
    if (WIFEXITED(*status_)) return "exited with status " + std::to_string(WEXITSTATUS(*status_));
    return "was ended by signal " + std::to_string(WTERMSIG(*status_));
}

}  // namespace mailtest
