// A crash ends qbviewer with an exit status of its own (5), never one that a finished run gives:
// a fatal signal (segmentation fault, abort, bus error, arithmetic or illegal instruction)
// prints one line on stderr and exits with it, and a sanitizer build that stops on an error
// exits with it too. A signal that a sanitizer already handles is left to it; it reports and
// then exits with the same status. The handler runs on a stack of its own on every thread
// (win/signal_stack.h), so a stack overflow reaches it too; it removes the files that a save in
// progress would leave (win/interrupted_files.h), and so does a sanitizer that stops the process.
// Installed first thing by qbviewer's main program.
#pragma once

namespace qbviewer::cli {

inline constexpr int kExitCrash = 5;

void InstallCrashStatus();

}  // namespace qbviewer::cli
