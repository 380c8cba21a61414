// Every thread of the program runs its signal handlers on a stack of its own, so that a handler
// still runs after the thread's stack overflowed: the crash handler then ends the process with
// its own status and removes the recorded files. `SignalStack` sets one up for the thread that
// makes it, for as long as it lives (one that a sanitizer set up already stays); `StartThread`
// starts a thread whose body runs with one. Used by qbviewer's main program for its main
// thread, by the host's read-ahead worker and by the shell's reaper of started programs.
#pragma once

#include <cstddef>
#include <thread>
#include <utility>

namespace win {

class SignalStack {
  public:
    SignalStack();
    ~SignalStack();
    SignalStack(const SignalStack&) = delete;
    SignalStack& operator=(const SignalStack&) = delete;

  private:
    char* memory_ = nullptr;  // null when the thread had a signal stack already
};

template <class Body>
std::thread StartThread(Body body) {
    return std::thread([body = std::move(body)]() mutable {
        SignalStack stack;
        body();
    });
}

}  // namespace win
