// Runs the picker and report options tests inside a QApplication on Qt's offscreen platform, so
// that the dialogs are real windows; every test starts with empty prompt and window-action
// queues and without real prompt windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "afx/automation.h"
#include "afx/window_presenters.h"
#include "win/ui_automation.h"

namespace {

class QueuesStartEmpty : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        win::automation::ClearQueuedAnswers();
        win::automation::ClearRecordedPrompts();
        afx::automation::ClearWindowActions();
    }
    void OnTestEnd(const testing::TestInfo&) override { afx::RemoveWindowPresenters(); }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new QueuesStartEmpty);
    win::automation::SetQuiet(true);
    return RUN_ALL_TESTS();
}
