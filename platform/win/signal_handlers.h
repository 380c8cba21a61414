// Installs a process's own handler for signals that still have their default action. A signal
// that the process was started ignoring, or that something else (a sanitizer, a test harness)
// already handles, is left as it is. Used by qbviewer's crash handler and by the removal of
// recorded files on ending signals (win/interrupted_files.h).
#pragma once

#include <initializer_list>

namespace win {

void HandleSignalsAtDefault(std::initializer_list<int> signals, void (*handler)(int), int flags);

}  // namespace win
