#include "win/interrupted_files.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "win/signal_handlers.h"

namespace win::interrupted {
namespace {

constexpr int kSlots = 16;
enum SlotState : int { kFree, kFilling, kRecorded };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
Slot g_slots[kSlots];

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

void OnEndingSignal(int signal) {
    RemoveRecordedFiles();
    // The handler was reset to the default on entry: the signal ends the process once this
    // handler returns, with the status any process ended by it has.
    raise(signal);
}

}  // namespace

void RecordedFile::Record(const std::string& path) {
    Forget();
    if (path.empty() || path.size() >= PATH_MAX) return;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!g_slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
        std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
        g_slots[i].state.store(kRecorded);
        slot_ = i;
        return;
    }
}

void RecordedFile::Forget() {
    if (slot_ < 0) return;
    g_slots[slot_].state.store(kFree);
    slot_ = -1;
}

void RemoveRecordedFiles() {
    for (Slot& slot : g_slots) {
        if (slot.state.load() == kRecorded) unlink(slot.path);
    }
}

void RemoveFilesOnSignals() {
    HandleSignalsAtDefault({SIGTERM, SIGINT, SIGHUP}, &OnEndingSignal, SA_RESETHAND);
}

}  // namespace win::interrupted
