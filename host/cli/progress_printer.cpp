#include "cli/progress_printer.h"

#include <QAbstractEventDispatcher>

#include "afx/automation.h"
#include "cli/answer_policy.h"

namespace qbviewer::cli {
namespace {

std::string Control(HWND window, int id) {
    return afx::automation::GetControlText(window, id).value_or("");
}

}  // namespace

ProgressPrinter::ProgressPrinter(std::FILE* out) : out_(out) {}

// The dispatcher signals every pass of the event loop, a dispatch that does not wait (awake) or
// one that may (aboutToBlock): a timer of zero interval would do the same at the cost of a timer
// event per pass, which the recipient search, pumping before every word, pays thousands of times
// per file.
void ProgressPrinter::Start() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return;
    awake_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] { Poll(); });
    aboutToBlock_ =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { Poll(); });
}

void ProgressPrinter::Stop() {
    Poll();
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
