/*
 * Gives the thread a 64 KiB alternate signal stack only when sigaltstack reports none
 * (SS_DISABLE). If installing it fails, the memory is freed at once. The destructor disables and
 * frees only a stack this object installed.
 */
#include "win/signal_stack.h"

#include <signal.h>

namespace win {
namespace {

// Larger than the smallest signal stack, for the handlers' calls.
constexpr std::size_t kSignalStackBytes = 64 * 1024;

}  // namespace

SignalStack::SignalStack() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
    memory_ = new char[kSignalStackBytes];
    stack_t own{};
    own.ss_sp = memory_;
    own.ss_size = kSignalStackBytes;
    if (sigaltstack(&own, nullptr) != 0) {
        delete[] memory_;
        memory_ = nullptr;
    }
}

SignalStack::~SignalStack() {
    if (!memory_) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    delete[] memory_;
}

}  // namespace win
