// Region text of position tokens, read from the document in view through the host.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/region_text.h"
#include "engine/run_state.h"
#include "engine/word_table.h"
#include "engine_host.h"
#include "dialogs/main_dlg.h"

namespace {

class RegionTextTest : public qbtest::EngineHostTest {
protected:
    void SetUp() override {
        EngineHostTest::SetUp();
        qbfixtures::FixtureDocument fixture;
        qbfixtures::Page first;
        first.texts = {{"INV", 120, 720}, {"12345", 200, 720}, {"left", 50, 720}, {"low", 150, 5},
                       {"far", 400, 5}, {"x:y", 260, 740}};
        qbfixtures::Page second;
        second.texts = {{"NEXT", 130, 730}};
        fixture.pages = {first, second};
        OpenSource(WritePdf("region.pdf", fixture));
    }
    std::string Replace(const char* text, int first = 1, int last = 1) {
        return ReplacePositionToken(dlg, text, first, last).str();
    }
};

TEST_F(RegionTextTest, BoxesWithClosedAndOpenBounds) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"[POS100-300,700-760]", "xyINV12345"},  // in reading order, joined, filtered
        {"a[POS-1,720]b", "aleftINV12345b"},
        {"[POS10--1,5]", "lowfar"},
        {"[POS-1-200,5]", "lowfar"},          // the whole h-part is the number -1
        {"[POS120-120,720]", "INV"},          // a word on both bounds is inside
        {"[POS100]", "[100]"},      // unreadable tokens lose only their POS
        {"[POS,5]_[POS,5]", "[,5]_[,5]"},
        {"[POS100],[POS,5]", "[100],[POS,5]"},  // one token per call
        {"[POS10,20", "[POS10,20"},           // no closing bracket
        {"[POS1,2]", ""},                     // nothing in the box
        {"[POS120,720]_[POS120,720]", "INV_INV"},
        {"[POS120,720]_[POS130,730]", "INV_[POS130,730]"},
    };
    for (const auto& c : cases) EXPECT_EQ(Replace(c.text), c.expected) << c.text;
    EXPECT_EQ(Replace("[POS-1,730]", 1, 2), "NEXT");
    EXPECT_TRUE(PromptTexts().empty());
}

// The region's words go into names whole, so that names that differ only past the 255 bytes a
// word's buffer holds stay different.
TEST_F(RegionTextTest, AWordLongerThanItsBufferIsTakenWhole) {
    const std::string longWord = std::string(300, 'n') + "end";
    qbfixtures::FixtureDocument fixture;
    fixture.pages.resize(1);
    fixture.pages[0].texts = {{longWord, 50, 600, 2}};
    host().views().CloseAll();
    OpenSource(WritePdf("long.pdf", fixture));
    EXPECT_EQ(Replace("[POS-1,600]"), longWord);
}

TEST_F(RegionTextTest, ARangeThatStartsAfterItEndsGivesNothingAndNoAlert) {
    EXPECT_EQ(Replace("[POS-1,-1]", 3, 2), "");
    EXPECT_EQ(Replace("[POS-1,-1]", 0, 1), "");
    EXPECT_TRUE(PromptTexts().empty());
}

TEST_F(RegionTextTest, ANameWithTheLargestOffsetFirstTakesNothingFromThePositionToken) {
    // The token's first page lies past the end of the int range: its region is empty.
    lStartPage = 0;
    lEndPage = 1;
    g_nRunOffsetFirst = INT_MAX;
    dlg.PREFIXFILENAME = "";
    const std::string plain = dlg.AquireFilename("name");
    dlg.PREFIXFILENAME = "[POS-1,-1]";
    EXPECT_EQ(dlg.AquireFilename("name"), plain);
}

TEST_F(RegionTextTest, NoDocumentInView) {
    host().views().CloseAll();
    EXPECT_EQ(Replace("[POS-1,-1]"), "");
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"WordFinder Can't open current file"}));
}

TEST_F(RegionTextTest, TheWordTableHoldsExactly32768WordsAndRefusesMore) {
    // Pages of 16384 words each: a range of two pages fills the table exactly, one more word
    // overflows it.
    qbfixtures::FixtureDocument fixture;
    fixture.pages = {qbtest::PageOfWords(16384), qbtest::PageOfWords(16384),
                     qbtest::PageOfWords(1)};
    host().views().CloseAll();
    OpenSource(WritePdf("many.pdf", fixture));
    EXPECT_EQ(GetTextAtPosition(-1, -1, 5000, 5000, 1, 2).str(), "");
    EXPECT_EQ(g_positionWords.count, 32768);
    EXPECT_TRUE(PromptTexts().empty());

    EXPECT_EQ(GetTextAtPosition(-1, -1, -1, -1, 1, 3).str(), "");
    EXPECT_EQ(g_positionWords.count, 32769);
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"Too many words on the page!"}));
}

}  // namespace
