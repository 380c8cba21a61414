#include "cli/crash_status.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "win/interrupted_files.h"
#include "win/signal_handlers.h"

// The sanitizers' own exit status after a report (they read these hooks at start-up; the
// environment's ASAN_OPTIONS and UBSAN_OPTIONS still win for anything they set).
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "exitcode=5";
}
extern "C" __attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
    return "exitcode=5";
}

namespace qbviewer::cli {
namespace {

void OnFatalSignal(int signal) {
    // Only async-signal-safe calls here.
    const char* name = signal == SIGSEGV   ? "segmentation fault"
                       : signal == SIGABRT ? "abort"
                       : signal == SIGBUS  ? "bus error"
                       : signal == SIGFPE  ? "arithmetic error"
                                           : "illegal instruction";
    const char head[] = "qbviewer: crashed: ";
    ssize_t ignored = write(STDERR_FILENO, head, sizeof head - 1);
    ignored = write(STDERR_FILENO, name, std::strlen(name));
    ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
    win::interrupted::RemoveRecordedFiles();
    _exit(kExitCrash);
}

// The handler's own stack: a stack overflow leaves no room on the thread's stack to run it.
// Larger than the smallest signal stack, for the handler's calls. One that a sanitizer set up
// already stays.
void UseAlternateSignalStack() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
    static char stack[64 * 1024];
    stack_t alternate{};
    alternate.ss_sp = stack;
    alternate.ss_size = sizeof stack;
    sigaltstack(&alternate, nullptr);
}

}  // namespace

void InstallCrashStatus() {
    UseAlternateSignalStack();
    win::HandleSignalsAtDefault({SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}, &OnFatalSignal,
                                SA_ONSTACK);
}

}  // namespace qbviewer::cli
