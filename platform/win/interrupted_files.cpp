#include "win/interrupted_files.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "win/signal_handlers.h"

namespace win::interrupted {
namespace {

constexpr int kSlots = 16;

// A slot's word: its state in the low two bits, above them a generation that every change of
// the slot raises, so that the handler can tell a path it read whole from one refilled meanwhile.
enum SlotState : unsigned { kFree, kFilling, kRecorded };
constexpr unsigned kStateBits = 3;
constexpr unsigned kGenerationStep = 4;

struct Slot {
    std::atomic<unsigned> word{kFree};
    char path[PATH_MAX];
};
Slot g_slots[kSlots];

unsigned StateOf(unsigned word) { return word & kStateBits; }
unsigned Changed(unsigned word, SlotState state) {
    return ((word & ~kStateBits) + kGenerationStep) | state;
}

static_assert(std::atomic<unsigned>::is_always_lock_free, "the signal handler reads the slots");
static_assert(std::atomic_ref<char>::is_always_lock_free, "the signal handler reads the paths");

// The holds and the ending signal: the count of live holds in the low 16 bits, a signal that
// arrived while one lived in the next 8, and a bit set once a signal is being acted on.
constexpr unsigned kHoldMask = 0xffff;
constexpr unsigned kPendingShift = 16;
constexpr unsigned kPendingMask = 0xffu << kPendingShift;
constexpr unsigned kEnding = 1u << 24;
std::atomic<unsigned> g_holds{0};

int PendingOf(unsigned state) { return static_cast<int>((state & kPendingMask) >> kPendingShift); }

[[noreturn]] void EndBy(int signal) {
    RemoveRecordedFiles();
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);  // not reached: the signal's default action ends the process
}

void OnEndingSignal(int signal) {
    unsigned state = g_holds.load();
    for (;;) {
        if (state & kEnding) return;  // another thread ends the process already
        if (state & kHoldMask) {
            if (PendingOf(state) != 0) return;  // the first signal held is the one acted on
            if (g_holds.compare_exchange_weak(
                    state, state | (static_cast<unsigned>(signal) << kPendingShift)))
                return;
            continue;
        }
        if (g_holds.compare_exchange_weak(state, kEnding)) EndBy(signal);
    }
}

void TakeHold() {
    unsigned state = g_holds.load();
    for (;;) {
        if (state & kEnding) {
            // The files are being removed and the process is about to end: make no more.
            for (;;) pause();
        }
        if (g_holds.compare_exchange_weak(state, state + 1)) return;
    }
}

// The last hold to end acts on the signal that arrived meanwhile.
void ReleaseHold() {
    unsigned state = g_holds.load();
    for (;;) {
        const int pending = PendingOf(state);
        if ((state & kHoldMask) == 1 && pending != 0) {
            if (g_holds.compare_exchange_weak(state, kEnding)) EndBy(pending);
            continue;
        }
        if (g_holds.compare_exchange_weak(state, state - 1)) return;
    }
}

// The holds that wait for a rename onto their path.
std::mutex g_renameWatchesMutex;
std::vector<EndingSignalsHeldFromRename*> g_renameWatches;

}  // namespace

void RecordedFile::Record(const std::string& path) {
    Forget();
    if (path.empty() || path.size() >= PATH_MAX) return;
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = g_slots[i];
        unsigned word = slot.word.load();
        if (StateOf(word) != kFree) continue;
        const unsigned filling = Changed(word, kFilling);
        if (!slot.word.compare_exchange_strong(word, filling)) continue;
        for (std::size_t at = 0; at <= path.size(); ++at)
            std::atomic_ref<char>(slot.path[at]).store(path[at], std::memory_order_relaxed);
        slot.word.store(Changed(filling, kRecorded));
        slot_ = i;
        return;
    }
}

void RecordedFile::Forget() {
    if (slot_ < 0) return;
    Slot& slot = g_slots[slot_];
    slot.word.store(Changed(slot.word.load(), kFree));
    slot_ = -1;
}

void RemoveRecordedFiles() {
    char path[PATH_MAX];
    for (Slot& slot : g_slots) {
        const unsigned before = slot.word.load();
        if (StateOf(before) != kRecorded) continue;
        std::size_t at = 0;
        for (; at + 1 < sizeof path; ++at) {
            path[at] = std::atomic_ref<char>(slot.path[at]).load(std::memory_order_relaxed);
            if (path[at] == '\0') break;
        }
        path[at] = '\0';
        std::atomic_thread_fence(std::memory_order_acquire);
        if (slot.word.load() == before) unlink(path);
    }
}

EndingSignalsHeld::EndingSignalsHeld() { TakeHold(); }

EndingSignalsHeld::~EndingSignalsHeld() { ReleaseHold(); }

EndingSignalsHeldFromRename::EndingSignalsHeldFromRename(std::string path)
    : path_(std::move(path)) {
    const std::lock_guard<std::mutex> lock(g_renameWatchesMutex);
    g_renameWatches.push_back(this);
}

void EndingSignalsHeldFromRename::Release() {
    if (watching_) {
        const std::lock_guard<std::mutex> lock(g_renameWatchesMutex);
        std::erase(g_renameWatches, this);
        watching_ = false;
    }
    if (std::exchange(holding_, false)) ReleaseHold();
}

void FileRenamedInto(const std::string& path) {
    const std::lock_guard<std::mutex> lock(g_renameWatchesMutex);
    for (EndingSignalsHeldFromRename* watch : g_renameWatches) {
        if (watch->holding_ || watch->path_ != path) continue;
        TakeHold();
        watch->holding_ = true;
    }
}

bool EndingSignalWaits() { return PendingOf(g_holds.load()) != 0; }

void RemoveFilesOnSignals() {
    // Restarted calls: a held signal returns to the code it interrupted, which goes on.
    HandleSignalsAtDefault({SIGTERM, SIGINT, SIGHUP}, &OnEndingSignal, SA_RESTART);
}

}  // namespace win::interrupted
