// Reader processes: started beside the host's program, kept idle for the next document, and
// told apart when they end (a limit passed, a crash).
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

#include "qbhost/reader/reader_channel.h"
#include "qbhost/reader/reader_limits.h"
#include "qbhost/reader/wire.h"

extern char** environ;

namespace qbhost::pd {
namespace {

constexpr char kReaderProgram[] = "qb_pdf_reader";
// The descriptor on which a reader process finds its end of the socket.
constexpr int kReaderSocket = 3;
// Idle reader processes kept for the next document: one for a scan's read-ahead and one for the
// documents opened beside it (the e-mail phase's, the viewer's drawing).
constexpr std::size_t kIdleReadersKept = 2;

// The reader program beside the running program.
std::string readerProgramPath() {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return kReaderProgram;
    std::string path(self, static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1) + kReaderProgram;
}

// Why a reader process ended, in the user's words.
std::string reasonOfEnd(int status) {
    const ReaderLimits& limits = readerLimits();
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) return cpuLimitReason(limits);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kReaderOutOfMemoryStatus)
        return memoryLimitReason(limits);
    return kReaderCrashReason;
}

class ReaderProcess final : public ReaderChannel {
  public:
    ReaderProcess(pid_t pid, int socket) : pid_(pid), socket_(socket) {}
    ~ReaderProcess() override {
        ::close(socket_);  // an idle reader ends when it reads the end of its requests
        if (pid_ > 0) {
            if (unanswered_ > 0) kill(pid_, SIGKILL);  // its answers are wanted no more
            int status = 0;
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    ReaderProcess(const ReaderProcess&) = delete;
    ReaderProcess& operator=(const ReaderProcess&) = delete;

    static Result<std::unique_ptr<ReaderChannel>> start() {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return failure("cannot make its socket", errno);
        const std::string program = readerProgramPath();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], kReaderSocket);
        // The reader starts with no signal blocked or handled, whatever the thread that starts
        // it holds, and in a process group of its own: a terminal's interrupt is the host's to
        // act on; the reader ends when the host closes its socket.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                  POSIX_SPAWN_SETPGROUP);
        char* argv[] = {const_cast<char*>(kReaderProgram), nullptr};
        pid_t pid = 0;
        const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (error != 0) {
            ::close(ends[0]);
            return failure("cannot start " + program, error);
        }
        return std::unique_ptr<ReaderChannel>(new ReaderProcess(pid, ends[0]));
    }

    Status send(const std::string& frame, int passFd) override {
        if (broken()) return Error{ErrorKind::PageUnread, reason()};
        if (!wire::sendFrame(socket_, frame, passFd)) {
            // The reader is gone; the replies it sent before it ended can still be received.
            writable_ = false;
            return Error{ErrorKind::PageUnread, kReaderCrashReason};
        }
        ++unanswered_;
        return {};
    }
    Result<std::string> receive() override {
        if (ended_) return Error{ErrorKind::PageUnread, reason_};
        std::string reply;
        if (!wire::receiveFrame(socket_, reply)) return ended();
        --unanswered_;
        return reply;
    }
    bool broken() const override { return ended_ || !writable_; }

  private:
    static Error failure(const std::string& what, int error) {
        return Error{ErrorKind::FileUnreadable,
                     "the PDF reader " + what + ": " + std::strerror(error)};
    }

    // The reader is gone, or its reply cannot be read: it is ended (a reader that already
    // ended keeps the status it ended with) and that status tells why.
    Error ended() {
        ended_ = true;
        kill(pid_, SIGKILL);
        int status = 0;
        pid_t done = 0;
        while ((done = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
        }
        reason_ = done == pid_ ? reasonOfEnd(status) : kReaderCrashReason;
        pid_ = -1;
        return Error{ErrorKind::PageUnread, reason_};
    }
    std::string reason() const { return ended_ ? reason_ : kReaderCrashReason; }

    pid_t pid_;
    int socket_;
    int unanswered_ = 0;  // requests sent whose replies were not received
    bool writable_ = true;
    bool ended_ = false;
    std::string reason_;
};

struct Readers {
    std::mutex mutex;
    std::vector<std::unique_ptr<ReaderChannel>> idle;
    std::function<std::unique_ptr<ReaderChannel>()> source;
};

Readers& readers() {
    static Readers instance;  // ends its idle readers at exit, after they read the end
    return instance;
}

}  // namespace

Result<std::unique_ptr<ReaderChannel>> acquireReaderChannel() {
    Readers& all = readers();
    {
        std::lock_guard lock(all.mutex);
        if (all.source) return all.source();
        if (!all.idle.empty()) {
            std::unique_ptr<ReaderChannel> channel = std::move(all.idle.back());
            all.idle.pop_back();
            return channel;
        }
    }
    return ReaderProcess::start();
}

void releaseReaderChannel(std::unique_ptr<ReaderChannel> channel) {
    if (!channel || channel->broken()) return;
    Readers& all = readers();
    std::lock_guard lock(all.mutex);
    if (all.source || all.idle.size() >= kIdleReadersKept) return;
    all.idle.push_back(std::move(channel));
}

void setReaderChannelSource(std::function<std::unique_ptr<ReaderChannel>()> source) {
    Readers& all = readers();
    std::lock_guard lock(all.mutex);
    all.idle.clear();
    all.source = std::move(source);
}

}  // namespace qbhost::pd
