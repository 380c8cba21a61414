/*
 * Runs the user's sendmail with -i -t, feeds it the finished message and waits for it to finish,
 * turning every failure into a TransportError with a readable reason. Start spawns the child with
 * a socket as its input and one pipe for its stdout and stderr together; the parent's ends are
 * non-blocking. SendThroughSendmail then polls in slices of at most 50 ms, writing message bytes,
 * draining output into a capped buffer and checking for exit. The loop ends when the child exits
 * or when the 60-second limit kills it. Error texts end with the start of the program's output,
 * via OutputSummary.
 */
#include "mailkit/sendmail_transport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

extern char** environ;

namespace qb::mail {
namespace {

// Used when QB_SENDMAIL is unset or empty.
constexpr const char* kDefaultSendmail = "/usr/sbin/sendmail";
constexpr auto kTimeLimit = std::chrono::seconds(60);
// How much of the program's output is kept for the error text.
constexpr std::size_t kKeptOutput = 2000;

// Owns one descriptor and closes it when destroyed, so a throw partway through Start closes every
// descriptor created up to that point.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    void Reset(int fd) {
        Close();
        fd_ = fd;
    }

  private:
    int fd_;
};

// The first lines of the program's output, on one line.
std::string OutputSummary(std::string output) {
    // Line breaks become spaces and trailing blanks are dropped, so "bad user\n" gives ": bad
    // user". Output made only of blanks and newlines gives "", so nothing is appended.
    std::replace(output.begin(), output.end(), '\n', ' ');
    std::replace(output.begin(), output.end(), '\r', ' ');
    while (!output.empty() && output.back() == ' ') output.pop_back();
    return output.empty() ? "" : ": " + output;
}

// The running program: its message input (a socket, so that a write to a program that stopped
// reading fails with EPIPE instead of raising SIGPIPE) and its combined stdout and stderr.
struct Child {
    pid_t pid = -1;
    Descriptor input;
    Descriptor output;
};

Child Start(const std::string& program) {
    int inputPair[2];
    int outputPipe[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inputPair) != 0) {
        throw TransportError(std::string("cannot create a pipe: ") + std::strerror(errno));
    }
    Child child;
    child.input.Reset(inputPair[0]);
    // The child's ends are locals that close when Start returns. The child then reaches end of
    // input once the parent closes child.input, and the output pipe reaches end once the child and
    // its descendants close it.
    Descriptor childInput(inputPair[1]);
    if (pipe2(outputPipe, O_CLOEXEC) != 0) {
        throw TransportError(std::string("cannot create a pipe: ") + std::strerror(errno));
    }
    child.output.Reset(outputPipe[0]);
    Descriptor childOutput(outputPipe[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The close-on-exec flags keep the original descriptors out of the program; the dup2 copies on
    // 0, 1 and 2 do not carry that flag, so they stay open.
    posix_spawn_file_actions_adddup2(&actions, childInput.get(), 0);
    posix_spawn_file_actions_adddup2(&actions, childOutput.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, childOutput.get(), 2);
    std::string dashI = "-i", dashT = "-t";
    // The standard sendmail flags: -i stops a line holding only a dot from ending the message, and
    // -t takes the recipients from the message headers.
    char* argv[] = {const_cast<char*>(program.c_str()), dashI.data(), dashT.data(), nullptr};
    // posix_spawn returns an error number instead of setting errno, hence strerror(error).
    int error = posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        throw TransportError("cannot run the mail transport \"" + program +
                             "\": " + std::strerror(error));
    }
    // Only the parent's ends become non-blocking, so the loop never stalls on a full socket or an
    // empty pipe.
    fcntl(child.input.get(), F_SETFL, O_NONBLOCK);
    fcntl(child.output.get(), F_SETFL, O_NONBLOCK);
    return child;
}

// Reads what is there; false at end of output.
bool ReadOutput(Child& child, std::string& kept) {
    char buffer[4096];
    for (;;) {
        ssize_t count = read(child.output.get(), buffer, sizeof buffer);
        if (count > 0) {
            // At most kKeptOutput bytes are kept, but reading continues so the child never blocks
            // on a full pipe. With 1990 bytes kept, a 4096-byte read keeps 10.
            kept.append(buffer, std::min<std::size_t>(
                                    count, kKeptOutput - std::min(kKeptOutput, kept.size())));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        // EAGAIN means drained for now. A zero read, which is end of output, or any other error
        // returns false, and the caller closes the descriptor.
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;
    }
}

}  // namespace

std::string SendmailProgram() {
    const char* named = std::getenv("QB_SENDMAIL");
    return named && *named ? named : kDefaultSendmail;
}

bool IsExecutableProgram(const std::string& path) {
    // Requires a regular file that the current user may execute; a directory with the execute bit
    // would pass access() alone.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

void SendThroughSendmail(const std::string& program, const std::string& message) {
    Child child = Start(program);
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    std::size_t written = 0;
    bool incomplete = false;
    bool timedOut = false;
    std::string output;
    int status = 0;
    bool exited = false;
    // An empty message is never sent; closing the input at once gives the program immediate end of
    // input.
    if (message.empty()) child.input.Close();

    // Feed the message and collect the output until the program has exited.
    while (!exited) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // At the deadline the child is killed and reaped, so it does not stay a zombie. The
        // timeout error then takes precedence over the exit status.
        if (left.count() <= 0) {
            timedOut = true;
            kill(child.pid, SIGKILL);
            waitpid(child.pid, &status, 0);
            break;
        }
        pollfd fds[2];
        nfds_t count = 0;
        // Closed descriptors are left out of the poll set. With both closed, poll just waits out
        // the slice while the loop watches for exit.
        if (child.output.open()) fds[count++] = {child.output.get(), POLLIN, 0};
        if (child.input.open()) fds[count++] = {child.input.get(), POLLOUT, 0};
        // Short slices, so that an exit is seen even while a descendant holds the output open.
        poll(fds, count, static_cast<int>(std::min<long long>(left.count(), 50)));
        if (child.output.open() && !ReadOutput(child, output)) child.output.Close();
        if (child.input.open()) {
            // Each send writes what fits and returns without raising a signal; written keeps the
            // position from one slice to the next.
            ssize_t sent = send(child.input.get(), message.data() + written,
                                message.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) written += static_cast<std::size_t>(sent);
            // A hard error such as EPIPE means the program stopped reading. The rest of the
            // message is dropped, but the loop still waits for the exit status.
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                incomplete = true;
                child.input.Close();
            } else if (written == message.size()) {
                child.input.Close();  // end of input for the program
            }
        }
        pid_t done = waitpid(child.pid, &status, WNOHANG);
        // A waitpid error also ends the loop, so it cannot keep polling a child that can no longer
        // be waited for.
        exited = done == child.pid || done < 0;
    }
    // A last drain picks up output written just before the exit.
    if (child.output.open()) ReadOutput(child, output);
    if (child.input.open()) incomplete = true;

    const std::string name = "the mail transport \"" + program + "\"";
    // The checks run in order: timeout, signal, non-zero exit, then an unfinished write. A program
    // that exits with an error therefore reports its status rather than the partial write.
    if (timedOut) throw TransportError(name + " did not finish within 60 seconds");
    if (WIFSIGNALED(status)) {
        throw TransportError(name + " was ended by signal " + std::to_string(WTERMSIG(status)) +
                             OutputSummary(output));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        throw TransportError(name + " refused the message (exit status " +
                             std::to_string(WEXITSTATUS(status)) + ")" + OutputSummary(output));
    }
    if (incomplete) throw TransportError(name + " stopped reading the message before its end");
}

}  // namespace qb::mail
