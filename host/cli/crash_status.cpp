#include "cli/crash_status.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "allocator/address_sanitizer.h"
#include "win/interrupted_files.h"
#include "win/signal_handlers.h"
#include "win/signal_stack.h"

#if QB_ADDRESS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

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

}  // namespace

void InstallCrashStatus() {
    static const auto* mainThreadStack = new win::SignalStack;  // for the life of the process
    (void)mainThreadStack;
#if QB_ADDRESS_SANITIZER
    // A sanitizer that stops the process on an error ends it itself: the recorded files go first.
    __sanitizer_set_death_callback(&win::interrupted::RemoveRecordedFiles);
#endif
    win::HandleSignalsAtDefault({SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}, &OnFatalSignal,
                                SA_ONSTACK);
}

}  // namespace qbviewer::cli
