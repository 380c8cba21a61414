// Prompts are answered by the queue first, then by a presenter, then by their default button,
// and every prompt is recorded.
#include <gtest/gtest.h>

#include "win/message_box.h"
#include "win/ui_automation.h"

namespace {

namespace automation = win::automation;

// Each test starts with no queued answers, no recorded prompts and quiet mode on. Tear-down drops
// any message-box presenter and turns quiet mode off, so a presenter one test sets never answers a
// prompt in the next.
class PromptTest : public ::testing::Test {
protected:
    void SetUp() override {
        automation::ClearQueuedAnswers();
        automation::ClearRecordedPrompts();
        automation::SetQuiet(true);
    }
    void TearDown() override {
        automation::SetPresenter(automation::PromptKind::MessageBox, {});
        automation::SetQuiet(false);
    }
};

// With nothing queued and no presenter, a prompt gets its default button. That is the style's
// first button unless MB_DEFBUTTON2 picks the second; for example, MB_YESNO | MB_DEFBUTTON2 gives
// IDNO.
TEST_F(PromptTest, DefaultButtonsByStyle) {
    struct Case {
        UINT style;
        int answer;
    } cases[] = {{MB_OK, IDOK},       {MB_OKCANCEL, IDOK},  {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                 {MB_YESNO, IDYES},   {MB_YESNO | MB_DEFBUTTON2, IDNO}, {MB_YESNOCANCEL, IDYES}};
    for (const Case& c : cases) EXPECT_EQ(MessageBoxA(nullptr, "t", "c", c.style), c.answer) << c.style;
}

TEST_F(PromptTest, QueuedAnswerWinsOverPresenterAndEveryPromptIsRecorded) {
    int presented = 0;
    automation::SetPresenter(automation::PromptKind::MessageBox, [&](const automation::PromptRequest&) {
        ++presented;
        return automation::PromptAnswer{IDNO, {}};
    });
    // The one queued answer is used up by the first prompt, so only the second prompt reaches the
    // presenter, which answers IDNO; that is why it runs exactly once.
    automation::QueueAnswer(IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "first", "Caption", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "second", nullptr, MB_YESNO), IDNO);
    EXPECT_EQ(presented, 1);

    const auto& recorded = automation::RecordedPrompts();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].request.text, "first");
    EXPECT_EQ(recorded[0].request.caption, "Caption");
    EXPECT_EQ(recorded[0].answer, IDCANCEL);
    // A null caption is recorded as an empty string.
    EXPECT_EQ(recorded[1].request.caption, "");
    EXPECT_EQ(recorded[1].answer, IDNO);
}

}  // namespace
