#include "cli/progress_printer.h"

#include <cstdio>

#include "afx/automation.h"
#include "cli/answer_policy.h"

namespace qbviewer::cli {
namespace {

std::string Control(HWND window, int id) {
    return afx::automation::GetControlText(window, id).value_or("");
}

void Print(const std::string& line) {
    std::fprintf(stderr, "progress: %s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

ProgressPrinter::ProgressPrinter() {
    // A zero interval times out once per pass of the event loop, that is once per dispatch.
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
}

void ProgressPrinter::Start() { timer_.start(); }

void ProgressPrinter::Stop() {
    Poll();
    timer_.stop();
}

void ProgressPrinter::Poll() {
    HWND window = afx::automation::FindWindowByTemplate(kStatusTemplate);
    if (window == nullptr) return;
    std::string file = Control(window, kStatusFile);
    if (!file.empty()) {
        std::string range = OneLine(file) + " pages " + Control(window, kStatusFirstPage) + " to " +
                            Control(window, kStatusLastPage);
        if (range != lastRange_) Print(range);
        lastRange_ = range;
    }
    std::string note = OneLine(Control(window, kStatusNote));
    if (!note.empty() && note != lastNote_) Print(note);
    lastNote_ = note;
}

}  // namespace qbviewer::cli
