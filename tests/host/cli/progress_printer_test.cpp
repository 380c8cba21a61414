// The progress lines of a run, read from a status window on template 107 as a run fills it:
// the 0 to 0 range before the first range is not printed, each new range is, and a note is
// printed when it changes, not each time the window empties it for the next range.
#include "cli/progress_printer.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "afx/dialog.h"
#include "afx/dialog_template.h"
#include "afx/message_pump.h"
#include "afx/window_styles.h"

namespace {

using qbviewer::cli::ProgressPrinter;

const DialogTemplateRegistration kStatus{[] {
    DialogTemplate t;
    t.id = qbviewer::cli::kStatusTemplate;
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    t.cx = 232, t.cy = 95;
    t.controls = {
        MakeControl(qbviewer::cli::kStatusFile, ControlKind::Static, "", 70, 7, 150, 24),
        MakeControl(qbviewer::cli::kStatusFirstPage, ControlKind::Static, "", 70, 35, 30, 8),
        MakeControl(qbviewer::cli::kStatusLastPage, ControlKind::Static, "", 120, 35, 30, 8),
        MakeControl(qbviewer::cli::kStatusNote, ControlKind::Static, "", 7, 70, 218, 16)};
    return t;
}()};

// What a printer writes, collected in memory.
class Printed {
  public:
    Printed() : out_(open_memstream(&bytes_, &size_)) {}
    ~Printed() {
        std::fclose(out_);
        std::free(bytes_);
    }
    std::FILE* out() { return out_; }
    std::string Text() {
        std::fflush(out_);
        return std::string(bytes_, size_);
    }

  private:
    char* bytes_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* out_;
};

void Show(CDialog& status, const char* first, const char* last, const char* note) {
    status.GetDlgItem(qbviewer::cli::kStatusFile)->SetWindowText("in.pdf");
    status.GetDlgItem(qbviewer::cli::kStatusFirstPage)->SetWindowText(first);
    status.GetDlgItem(qbviewer::cli::kStatusLastPage)->SetWindowText(last);
    status.GetDlgItem(qbviewer::cli::kStatusNote)->SetWindowText(note);
}

// A status window on template 107, open while the object lives.
class StatusWindow {
  public:
    StatusWindow() : dialog_(qbviewer::cli::kStatusTemplate) {
        EXPECT_TRUE(dialog_.Create(qbviewer::cli::kStatusTemplate));
    }
    ~StatusWindow() { dialog_.DestroyWindow(); }
    StatusWindow(const StatusWindow&) = delete;
    StatusWindow& operator=(const StatusWindow&) = delete;
    CDialog& dialog() { return dialog_; }

  private:
    CDialog dialog_;
};

class ProgressPrinterTest : public ::testing::Test {
  protected:
    int argc_ = 1;
    char name_[32] = "progress_printer_test";
    char* argv_[2] = {name_, nullptr};
    QApplication app_{argc_, argv_};
    Printed printed_;
};

TEST_F(ProgressPrinterTest, PrintsEachNewRangeAndEachChangedNoteOnce) {
    StatusWindow status;
    {
        ProgressPrinter printer(printed_.out());
        // What a run puts into the window, one step between two dispatches.
        const struct {
            const char *first, *last, *note;
        } steps[] = {
            {"0", "0", ""},        {"1", "2", ""},           {"1", "2", "large file"},
            {"3", "4", ""},        {"3", "4", "large file"}, {"5", "6", ""},
            {"5", "6", "waiting"}, {"5", "6", "waiting"},
        };
        for (const auto& step : steps) {
            Show(status.dialog(), step.first, step.last, step.note);
            printer.Poll();
        }
    }
    EXPECT_EQ(printed_.Text(),
              "progress: in.pdf pages 1 to 2\n"
              "progress: large file\n"
              "progress: in.pdf pages 3 to 4\n"
              "progress: in.pdf pages 5 to 6\n"
              "progress: waiting\n");
}

// A run pumps its messages after each range, and a pump shortly after another runs no pass of
// the event loop: each range shown at a pump is printed all the same, also when the next range
// comes before any pass. The passes' signals are blocked here, so that only what a pump itself
// does can print, however fast or slow the machine runs the pumps.
TEST_F(ProgressPrinterTest, PrintsEveryRangeThatAPumpShows) {
    StatusWindow status;
    ProgressPrinter printer(printed_.out());
    printer.Start();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    ASSERT_NE(dispatcher, nullptr);
    const QSignalBlocker noPassesSeen(dispatcher);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    std::string expected;
    for (int range = 1; range <= 20; ++range) {
        const std::string page = std::to_string(range);
        Show(status.dialog(), page.c_str(), page.c_str(), "");
        PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
        expected += "progress: in.pdf pages " + page + " to " + page + "\n";
    }
    EXPECT_EQ(printed_.Text(), expected);
    printer.Stop();
}

// A run that closes its status window and opens another (a second Process) is followed into the
// new window; a poll while none is open prints nothing.
TEST_F(ProgressPrinterTest, FollowsTheStatusWindowThatIsOpenNow) {
    ProgressPrinter printer(printed_.out());
    {
        StatusWindow first;
        Show(first.dialog(), "1", "2", "");
        printer.Poll();
    }
    printer.Poll();
    {
        StatusWindow second;
        Show(second.dialog(), "3", "4", "waiting");
        printer.Poll();
    }
    printer.Poll();
    EXPECT_EQ(printed_.Text(),
              "progress: in.pdf pages 1 to 2\n"
              "progress: in.pdf pages 3 to 4\n"
              "progress: waiting\n");
}

}  // namespace
