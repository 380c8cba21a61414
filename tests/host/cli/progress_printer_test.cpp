// The progress lines of a run, read from a status window on template 107 as a run fills it:
// the 0 to 0 range before the first range is not printed, each new range is, and a note is
// printed when it changes, not each time the window empties it for the next range.
#include "cli/progress_printer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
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

TEST(ProgressPrinterTest, PrintsEachNewRangeAndEachChangedNoteOnce) {
    int argc = 1;
    char name[] = "progress_printer_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    CDialog status(qbviewer::cli::kStatusTemplate);
    ASSERT_TRUE(status.Create(qbviewer::cli::kStatusTemplate));

    Printed printed;
    {
        ProgressPrinter printer(printed.out());
        // What a run puts into the window, one step between two dispatches.
        const struct {
            const char *first, *last, *note;
        } steps[] = {
            {"0", "0", ""},        {"1", "2", ""},           {"1", "2", "large file"},
            {"3", "4", ""},        {"3", "4", "large file"}, {"5", "6", ""},
            {"5", "6", "waiting"}, {"5", "6", "waiting"},
        };
        for (const auto& step : steps) {
            Show(status, step.first, step.last, step.note);
            printer.Poll();
        }
    }
    EXPECT_EQ(printed.Text(),
              "progress: in.pdf pages 1 to 2\n"
              "progress: large file\n"
              "progress: in.pdf pages 3 to 4\n"
              "progress: in.pdf pages 5 to 6\n"
              "progress: waiting\n");
    status.DestroyWindow();
}

// A run pumps its messages after each range, and a pump shortly after another runs no pass of
// the event loop: each range shown at a pump is printed all the same, also when the next range
// comes before any pass.
TEST(ProgressPrinterTest, PrintsEveryRangeThatAPumpShows) {
    int argc = 1;
    char name[] = "progress_printer_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    CDialog status(qbviewer::cli::kStatusTemplate);
    ASSERT_TRUE(status.Create(qbviewer::cli::kStatusTemplate));
    Printed printed;
    ProgressPrinter printer(printed.out());
    printer.Start();
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    std::string expected;
    for (int range = 1; range <= 20; ++range) {
        const std::string page = std::to_string(range);
        Show(status, page.c_str(), page.c_str(), "");
        PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
        expected += "progress: in.pdf pages " + page + " to " + page + "\n";
    }
    EXPECT_EQ(printed.Text(), expected);
    printer.Stop();
    status.DestroyWindow();
}

// A run that closes its status window and opens another (a second Process) is followed into the
// new window; a poll while none is open prints nothing.
TEST(ProgressPrinterTest, FollowsTheStatusWindowThatIsOpenNow) {
    int argc = 1;
    char name[] = "progress_printer_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    Printed printed;
    ProgressPrinter printer(printed.out());
    {
        CDialog first(qbviewer::cli::kStatusTemplate);
        ASSERT_TRUE(first.Create(qbviewer::cli::kStatusTemplate));
        Show(first, "1", "2", "");
        printer.Poll();
        first.DestroyWindow();
    }
    printer.Poll();
    auto second = std::make_unique<CDialog>(qbviewer::cli::kStatusTemplate);
    ASSERT_TRUE(second->Create(qbviewer::cli::kStatusTemplate));
    Show(*second, "3", "4", "waiting");
    printer.Poll();
    second->DestroyWindow();
    second.reset();
    printer.Poll();
    EXPECT_EQ(printed.Text(),
              "progress: in.pdf pages 1 to 2\n"
              "progress: in.pdf pages 3 to 4\n"
              "progress: waiting\n");
}

}  // namespace
