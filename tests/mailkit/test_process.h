// Child processes for the mail kit's tests: run a program to its end within a time limit, or
// keep one running (the SMTP server) and stop it when the scope ends. Argument vectors only.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace mailtest {

// Runs the program with its output discarded and returns its exit status; throws std::runtime_error
// when it cannot be started, is ended by a signal or runs longer than the limit (it is then
// killed).
int RunProgram(const std::vector<std::string>& argv, int timeoutSeconds = 20);

class ChildProcess {
  public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    // Ends the child: SIGTERM, then SIGKILL if it is still there after two seconds.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False once the child has exited.
    bool Running();

  private:
    pid_t pid_ = -1;
};

}  // namespace mailtest
