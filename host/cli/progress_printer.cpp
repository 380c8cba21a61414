#include "cli/progress_printer.h"

#include <QAbstractEventDispatcher>

#include "afx/automation.h"
#include "afx/message_pump.h"
#include "cli/answer_policy.h"

namespace qbviewer::cli {
namespace {

std::string Control(HWND window, int id) {
    return afx::automation::GetControlText(window, id).value_or("");
}

}  // namespace

ProgressPrinter::ProgressPrinter(std::FILE* out) : out_(out) {}

// The run pumps its messages after each change, and a pump that delivers only the posted
// events runs no pass of the loop: the range it showed would be missed if the next change came
// before the next pass, so the printer polls after every pump. The dispatcher signals every pass
// of the loop besides, a dispatch that does not wait (awake) or one that may (aboutToBlock): a
// timer of zero interval would do the same at the cost of a timer event per pass.
void ProgressPrinter::Start() {
    afx::SetPumpObserver([this] { Poll(); });
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return;
    awake_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] { Poll(); });
    aboutToBlock_ =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { Poll(); });
}

void ProgressPrinter::Stop() {
    Poll();
    afx::SetPumpObserver({});
    QObject::disconnect(awake_);
    QObject::disconnect(aboutToBlock_);
}

void ProgressPrinter::Print(const std::string& line) {
    std::fprintf(out_, "progress: %s\n", line.c_str());
    std::fflush(out_);
}

// The window found last is asked first: a poll runs on every pass of the event loop, and looking
// through every top-level window each time costs more than the rest of the poll.
HWND ProgressPrinter::StatusWindow() {
    if (!afx::automation::IsWindowOfTemplate(status_, kStatusTemplate)) {
        status_ = afx::automation::FindWindowByTemplate(kStatusTemplate);
    }
    return status_;
}

void ProgressPrinter::Poll() {
    // Polls come a thousand times a file in the recipient search: while no text changed
    // anywhere, the status window is not even looked for. The window shows the texts it is
    // given while it is open, so no state of it is missed that way.
    const unsigned long long latest = afx::automation::LatestTextRevision();
    if (latest == polledLatest_) return;
    polledLatest_ = latest;
    HWND window = StatusWindow();
    if (window == nullptr) return;
    // Most passes of the loop change nothing the window shows: its texts are read only when
    // one of them changed since they were last read.
    const unsigned long long revision = afx::automation::TextRevision(window);
    if (revision == polledRevision_) return;
    polledRevision_ = revision;
    const std::string file = Control(window, kStatusFile);
    const std::string first = Control(window, kStatusFirstPage);
    const std::string last = Control(window, kStatusLastPage);
    if (!file.empty() && !(first == "0" && last == "0")) {
        std::string range = OneLine(file) + " pages " + first + " to " + last;
        if (range != lastRange_) Print(range);
        lastRange_ = range;
    }
    const std::string note = OneLine(Control(window, kStatusNote));
    if (!note.empty() && note != lastNote_) {
        Print(note);
        lastNote_ = note;
    }
}

}  // namespace qbviewer::cli
