// The test plug-in's host calls from inside the host's word enumeration: an error raised in the
// word callback reaching the plug-in's frame, re-entrant calls, the highlight with an alert
// answered from the queue, and the notifications it counts.
#include <gmock/gmock.h>

#include <filesystem>

#include "host_fixture.h"
#include "plugin_path.h"
#include "win/ui_automation.h"

namespace qbtest {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// SetUp loads the test plug-in and then opens a three-page source.pdf in a view. Every test here
// therefore starts with that view active and the plug-in's menu items present.
class PluginCallsTest : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        source_ = WriteTextPdf("source.pdf", 3);
        ASSERT_NE(host().plugins().Load(PluginPath("TestPlugin.api")), nullptr)
            << host().plugins().lastError();
        view_ = OpenView(source_);
        ASSERT_NE(view_, nullptr);
    }

    // Runs a menu item and answers the alerts it showed.
    std::vector<std::string> Run(const std::string& item) {
        // Prompt texts accumulate over the whole test. Counting them first lets Run return only
        // the alerts this one menu item produced.
        std::size_t before = PromptTexts().size();
        host().menubar().Execute(host().menubar().FindItem(item));
        auto texts = PromptTexts();
        return {texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end()};
    }

    std::string source_;
    AVDoc view_ = nullptr;
};

TEST_F(PluginCallsTest, AnErrorRaisedInTheWordCallbackReachesThePluginsFrame) {
    // Four alerts: the inner handler's note, the outer handler's note, the two codes, and the word
    // count after the error.
    std::vector<std::string> alerts = Run("TEST:Raise");
    ASSERT_EQ(alerts.size(), 4u) << ::testing::PrintToString(alerts);

    const std::string prefix = "Abort!! Error message: ";
    ASSERT_THAT(alerts[0], StartsWith(prefix));
    // The inner text, stripped of its prefix, must reappear whole in the outer alert. That shows
    // the re-raised error reached the plug-in's outer frame unchanged.
    std::string text = alerts[0].substr(prefix.size());
    EXPECT_THAT(text, HasSubstr("PDDocAcquirePage"));
    EXPECT_THAT(text, HasSubstr(source_)) << "the text names the file";
    EXPECT_EQ(alerts[1], "Abort!! Find Word Error message: " + text);

    int outer = 0, inner = 0;
    // sscanf answers 2 only when both codes were parsed.
    ASSERT_EQ(std::sscanf(alerts[2].c_str(), "outer code %d, inner code %d", &outer, &inner), 2);
    EXPECT_NE(outer, 0);
    EXPECT_EQ(outer, inner) << "the same code travels back through the enumeration";

    // Page 0 of the source has four words, so a full count after the error proves enumeration
    // still works.
    EXPECT_EQ(alerts[3], "words after the error: 4") << "the host stays usable";
    EXPECT_EQ(host().cursors().Current()->id, qbhost::kWaitCursor);
    EXPECT_EQ(host().views().Active(), view_);
}

TEST_F(PluginCallsTest, InsideTheWordCallbackThePluginReadsCopiesSavesOpensAndCloses) {
    std::vector<std::string> alerts = Run("TEST:Reentrant");
    ASSERT_EQ(alerts.size(), 1u) << ::testing::PrintToString(alerts);
    EXPECT_EQ(alerts[0],
              "nested words 4, copy pages 1, copy words 4, copy active 1, source active again 1");
    // The plug-in writes reentrant.pdf in the source's folder, which is the scratch folder.
    EXPECT_TRUE(std::filesystem::exists(scratch_ / "reentrant.pdf"));
    // The copy's view was closed inside the callback, leaving only the source's view.
    EXPECT_EQ(host().views().open().size(), 1u);

    // The source's view opened, the copy's view opened, the copy saved once.
    EXPECT_EQ(Run("TEST:Counts"), std::vector<std::string>{"opened 2, saved 1"});
}

TEST_F(PluginCallsTest, HighlightIsRecordedAndTheQuestionTakesQueuedOrDefaultAnswers) {
    // The queued 0 answers the confirm that Highlight shows. The second run has nothing queued and
    // gets the default, 1.
    win::automation::QueueAnswer(0);
    EXPECT_EQ(Run("TEST:Highlight"), std::vector<std::string>({"Show next highlight", "answer 0"}));
    ASSERT_TRUE(view_->hasSelection);
    EXPECT_EQ(view_->selection.type, "Text");
    EXPECT_EQ(view_->selection.page, 1);
    EXPECT_TRUE(view_->selection.highlight);
    ASSERT_EQ(view_->selection.quads.size(), 1u) << "the page's first word";
    // The first word of page 1 starts at 72, 700 in user space.
    EXPECT_NEAR(view_->selection.quads[0].bottomLeft.h, 72, 0.01);
    EXPECT_NEAR(view_->selection.quads[0].bottomLeft.v, 700, 0.01);
    EXPECT_EQ(view_->pageView.page, 1) << "shown: its page is in view";
    EXPECT_EQ(view_->showSelectionCount, 1);

    EXPECT_EQ(Run("TEST:Highlight").back(), "answer 1") << "nobody answers: the default, Yes";
    const auto& prompts = win::automation::RecordedPrompts();
    // The last prompt is the "answer 1" note, so the one before it is the confirm question itself.
    EXPECT_EQ(prompts[prompts.size() - 2].request.kind, win::automation::PromptKind::HostAlert);
}

}  // namespace
}  // namespace qbtest
