// Show pass highlight against the in-process host: the selection the view records for a match
// (its page, its one entry, the quads of the matched word, highlighting on, scrolled to), the
// count, and the question whose No answer stops the pass.
#include "engine/match_highlight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/main_dlg.h"
#include "engine/run_state.h"
#include "host_fixture.h"
#include "store_reset.h"
#include "win/ui_automation.h"

namespace {

// One word as the host's word finder reports it: the character offset that ShowMatchHighlight is
// given to find the word, and its first quad to compare with the quad the view records.
struct SeenWord {
    std::string text;
    ASUns16 offset;
    ASFixedQuad quad;
};

// Opens a view of a two-page document, with "alpha beta" and "gamma" on page 0 and "one two three"
// on page 1, so that words can be looked up by page and index.
class MatchHighlightTest : public qbtest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        ResetGlobalStores();
        qbfixtures::FixtureDocument fixture;
        fixture.pages.push_back(qbtest::PageWithLines({"alpha beta", "gamma"}));
        fixture.pages.push_back(qbtest::PageWithLines({"one two three"}));
        view_ = OpenView(WritePdf("show.pdf", fixture));
        ASSERT_NE(view_, nullptr);
    }

    // The words of a page with their offset values and first quads, from the host's finder.
    std::vector<SeenWord> WordsOf(int page) {
        // The vector is static because the callback is a captureless lambda turned into a plain
        // function pointer by +, so it can reach only static storage. It is cleared so that a
        // second call does not keep the first page's words.
        static std::vector<SeenWord> seen;
        seen.clear();
        ASCallback collect = ASCallbackCreate(
            testExtension(), +[](PDWordFinder, PDWord word, ASInt32, void*) -> ASBool {
                SeenWord w{};
                char text[64];
                PDWordGetString(word, text, sizeof text);
                w.text = text;
                w.offset = PDWordGetCharOffset(word);
                PDWordGetNthQuad(word, 0, &w.quad);
                seen.push_back(w);
                return 1;
            });
        PDWordFinder finder =
            PDDocCreateWordFinder(AVDocGetPDDoc(view_), nullptr, nullptr, nullptr, 4, 4, nullptr);
        PDWordFinderEnumWords(finder, page, collect, nullptr);
        PDWordFinderDestroy(finder);
        return seen;
    }

    CMainDlg dlg;
    AVDoc view_ = nullptr;
};

TEST_F(MatchHighlightTest, TheViewRecordsTheMatchedWordHighlightedAndShowsIt) {
    // Index 2 of page 1 is the third word, "three".
    const SeenWord three = WordsOf(1).at(2);
    ASSERT_EQ(three.text, "three");

    ShowMatchHighlight(dlg, three.offset, 1);

    ASSERT_TRUE(view_->hasSelection);
    const ViewSelection& selection = view_->selection;
    EXPECT_EQ(selection.type, "Text");
    EXPECT_EQ(selection.page, 1);
    ASSERT_EQ(selection.entries.size(), 1u);
    EXPECT_EQ(selection.entries[0].offset, three.offset);
    // The one entry carries the word's offset with length 0, and the word's extent is given by the
    // quads.
    EXPECT_EQ(selection.entries[0].length, 0);
    EXPECT_TRUE(selection.highlight);
    ASSERT_EQ(selection.quads.size(), 1u) << "the one matched word";
    // The selection's quad is in points while the finder's is ASFixed, so the latter is divided by
    // fixedOne. The 0.01 tolerance absorbs the fixed-point rounding.
    EXPECT_NEAR(selection.quads[0].bottomLeft.h, three.quad.bl.h / double(fixedOne), 0.01);
    EXPECT_NEAR(selection.quads[0].bottomLeft.v, three.quad.bl.v / double(fixedOne), 0.01);
    EXPECT_EQ(view_->showSelectionCount, 1);
    EXPECT_EQ(view_->pageView.page, 1) << "scrolled to the match's page";

    EXPECT_EQ(g_nHighlights, 1);
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{kShowNextHighlightQuestion});
    EXPECT_EQ(g_bStop, 0) << "nobody answered: the host's default is Yes";
}

// QueueAnswer feeds the prompts in order. The first match gets Yes and the pass goes on; the
// second gets No and g_bStop becomes 1, yet that match is still selected, shown and counted.
TEST_F(MatchHighlightTest, EachMatchAsksAndNoStopsThePass) {
    const std::vector<SeenWord> words = WordsOf(0);
    ASSERT_GE(words.size(), 2u);
    win::automation::QueueAnswer(1);  // Yes
    win::automation::QueueAnswer(0);  // No

    ShowMatchHighlight(dlg, words[0].offset, 0);
    EXPECT_EQ(g_bStop, 0);
    EXPECT_EQ(view_->selection.entries.at(0).offset, words[0].offset);

    ShowMatchHighlight(dlg, words[1].offset, 0);
    EXPECT_EQ(g_bStop, 1);
    EXPECT_EQ(view_->selection.entries.at(0).offset, words[1].offset) << "the later match";
    EXPECT_EQ(view_->showSelectionCount, 2);
    EXPECT_EQ(g_nHighlights, 2);
    EXPECT_EQ(PromptTexts(),
              (std::vector<std::string>{kShowNextHighlightQuestion, kShowNextHighlightQuestion}));
}

// Page 9 does not exist in the two-page view. The raise reaches the test's handler before any
// highlight is counted or the question is asked.
TEST_F(MatchHighlightTest, APageTheDocumentLacksRaisesToTheCaller) {
    bool raised = false;
    DURING
    ShowMatchHighlight(dlg, 0, 9);
    HANDLER
    raised = true;
    END_HANDLER
    EXPECT_TRUE(raised);
    EXPECT_EQ(g_nHighlights, 0);
    EXPECT_TRUE(PromptTexts().empty());
}

}  // namespace
