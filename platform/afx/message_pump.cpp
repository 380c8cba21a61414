#include "afx/message_pump.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>

namespace {

// A full pass of Qt's event loop asks the system about every descriptor the loop watches (the
// window system, sockets, its own wake-up) and walks its timers: some 2 microseconds, most of
// it the system call. Code that pumps before each entry of a long table (the recipient search
// does, about a thousand times a file) would spend more there than on its own work. So every
// call delivers the events posted to the thread (queued calls, zero-time single shots), and
// the full pass runs when the last one is at least this old: input, due timers and sockets
// wait at most that long, well below what a user or a timer's resolution can tell.
constexpr std::chrono::microseconds kFullPassInterval{1000};

thread_local std::function<void()> t_pumpObserver;

}  // namespace

void afx::SetPumpObserver(std::function<void()> observer) { t_pumpObserver = std::move(observer); }

BOOL PeekMessageA(MSG* msg, HWND, UINT, UINT, UINT removeFlags) {
    if (msg) *msg = MSG{};
    if (!QCoreApplication::instance() || !(removeFlags & PM_REMOVE)) return FALSE;
    // Qt dispatches while it takes the events, so the queue is empty when this returns.
    static thread_local std::chrono::steady_clock::time_point lastFullPass{};
    const auto now = std::chrono::steady_clock::now();
    if (now - lastFullPass >= kFullPassInterval) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        lastFullPass = std::chrono::steady_clock::now();
    } else {
        QCoreApplication::sendPostedEvents();
    }
    if (t_pumpObserver) t_pumpObserver();
    return FALSE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG*) { return 0; }

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
