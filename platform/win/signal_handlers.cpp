/*
 * Installs the handler with the given flags on each listed signal whose action, as sigaction reads
 * it back, is still SIG_DFL. Signals that cannot be read, or that already have another action, are
 * skipped.
 */
#include "win/signal_handlers.h"

#include <signal.h>

namespace win {

void HandleSignalsAtDefault(std::initializer_list<int> signals, void (*handler)(int), int flags) {
    for (int signal : signals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = handler;
        action.sa_flags = flags;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace win
