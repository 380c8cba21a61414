// The thread's message queue and pauses. PeekMessageA takes and dispatches every pending
// message of the thread (Qt's pending events: input, painting, due timers, queued calls) and
// answers FALSE once the queue is empty; it never waits. So the plug-in's loop
//   while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) { TranslateMessage(&msg);
//                                                          DispatchMessageA(&msg); }
// dispatches everything pending and returns. The window and range filters are not used: every
// message of the thread is taken. Without a Qt application there is no queue.
#pragma once

#include <functional>

#include "afx/win_messages.h"

BOOL PeekMessageA(MSG* msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);

namespace afx {
// Runs observer at the end of every PeekMessageA that takes the thread's messages, once what
// was pending is delivered, so that a reader of the windows (the command line's progress
// printer) sees each state that a pump shows, whether or not that call ran Qt's full pass.
// One observer for the thread; an empty one removes it.
void SetPumpObserver(std::function<void()> observer);
}  // namespace afx

// Pauses the thread for the given milliseconds without dispatching anything.
void Sleep(DWORD milliseconds);
