// Runs the tests inside a QApplication on Qt's offscreen platform, so that real windows are
// made; every test starts with empty prompt and window-action queues.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "afx/automation.h"
#include "win/ui_automation.h"

namespace {

class QueuesStartEmpty : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        win::automation::ClearQueuedAnswers();
        win::automation::ClearRecordedPrompts();
        afx::automation::ClearWindowActions();
    }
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
