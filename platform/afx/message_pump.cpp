#include "afx/message_pump.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>

BOOL PeekMessageA(MSG* msg, HWND, UINT, UINT, UINT removeFlags) {
    if (msg) *msg = MSG{};
    if (!QCoreApplication::instance() || !(removeFlags & PM_REMOVE)) return FALSE;
    // Qt dispatches while it takes the events, so the queue is empty when this returns.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return FALSE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG*) { return 0; }

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
