// Child processes for the mail kit's tests: run a program to its end, or keep one running (the
// SMTP server) for a scope and read what it reports on a pipe. Argument vectors only. Nothing
// here waits for a fixed time: a wait ends when the child answers or exits, and only a hung
// child reaches the ceiling of minutes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace mailtest {

// How long a child may keep a test waiting before it counts as hung.
inline constexpr std::chrono::minutes kHangCeiling{5};

// Runs the program with its output discarded and returns its exit status; throws std::runtime_error
// when it cannot be started, is ended by a signal or is still running at the ceiling (it is then
// killed).
int RunProgram(const std::vector<std::string>& argv);

// A program that runs while the object lives. Its standard input is a pipe that stays open until
// the object ends (or the test process dies), so the child can stop on end-of-file; its standard
// output is a pipe read line by line; its standard error is the test's.
class ChildProcess {
  public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    // Closes the child's input and ends it (SIGTERM; SIGKILL at the ceiling).
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line the child printed, without its LF; nullopt once its output is closed (the
    // child exited). Throws std::runtime_error when no line came by the ceiling.
    std::optional<std::string> ReadLine();
    // How the child ended ("exited with status 1", "was ended by signal 9"); waits for its end.
    std::string ExitDescription();

  private:
    pid_t pid_ = -1;
    int input_ = -1;   // the write end of the child's standard input
    int output_ = -1;  // the read end of the child's standard output
    std::string pending_;
    std::optional<int> status_;
};

}  // namespace mailtest
