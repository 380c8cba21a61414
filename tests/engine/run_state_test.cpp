// The run state's reset points, and the helpers they use.
#include <gtest/gtest.h>

#include <cstring>

#include "dialogs/main_dlg.h"
#include "dialogs/word_count.h"
#include "engine/modes.h"
#include "engine/run_state.h"
#include "engine/word_table.h"
#include "store_reset.h"

namespace {

// Dirties every variable a reset may touch.
void DirtyRunState() {
    // Each flag is set to 1 and g_bFirstWord to 0, the opposite of what a dialog-open reset
    // leaves, so every check below can tell a reset value from one left over.
    g_automation = 1;
    g_bShow = g_bPositions = g_bStop = bMatch = bFileMatch = g_bNameTaken = 1;
    fromMatchUntil = g_bUntilPos = g_bTakeLine = g_bNextPageLine = 1;
    g_bFirstWord = 0;
    // A range of 7 to 7 differs from the closed range of -1 that the resets set.
    lStartPage = lEndPage = 7;
    lAquireType = 4;
    g_nOutputFiles = g_nExtracts = g_nExtractsSinceReopen = g_nSequence = g_nHighlights = 3;
    g_nWrittenRep = g_nWrittenCsv = g_nEmailRecords = g_nLineWords = g_lineV = g_uniqueStart = 3;
    // Non-empty texts show whether a reset empties each buffer.
    std::strcpy(g_szBuf, "name");
    std::strcpy(g_szLastBuf2, "last");
    std::strcpy(g_szHVMatch, "hv");
    std::strcpy(szOutFilenameLine, "line");
    std::strcpy(g_findWin[3], "word");
    g_positionWords.count = g_addressWords.count = 9;
}

TEST(RunState, AfterTheDialogOpensRangesAreClosedAndEverythingElseIsZero) {
    DirtyRunState();
    ResetRunStateForDialogOpen();
    EXPECT_EQ(lStartPage, -1);
    EXPECT_EQ(lEndPage, -1);
    EXPECT_EQ(g_bFirstWord, 1);
    for (int value : {int(g_automation), int(g_bShow), int(g_bPositions), int(g_bStop), int(bMatch),
                      int(bFileMatch), int(g_bNameTaken), int(fromMatchUntil), int(g_bUntilPos),
                      int(g_bTakeLine), int(g_bNextPageLine), lAquireType, g_nOutputFiles, g_nExtracts,
                      g_nSequence, g_nHighlights, g_nEmailRecords, g_nLineWords, g_lineV,
                      g_positionWords.count, g_addressWords.count})
        EXPECT_EQ(value, 0);
    EXPECT_EQ(g_pStatusDlg, nullptr);
}

TEST(RunState, ASecondRunStartsLikeTheFirstButKeepsAutomationFirstWordAndHighlights) {
    ResetGlobalStores();
    CMainDlg dlg;
    dlg.FINDSTRING = "total  due";
    dlg.EXTRACTUNTIL = "";
    dlg.EXTRACTFILENAME = " name: ";
    DirtyRunState();
    // Both resets run in turn, so each value kept below is kept by both of them.
    ResetRunStateForProcess(dlg);
    ResetRunStateForProcessFile();
    EXPECT_EQ(g_automation, 1);
    EXPECT_EQ(g_bFirstWord, 0);
    EXPECT_EQ(g_nHighlights, 3);
    EXPECT_EQ(g_nEmailRecords, 0);
    EXPECT_EQ(g_bPositions, 0);
    EXPECT_EQ(lStartPage, -1);
    EXPECT_STREQ(g_szBuf, "");
    EXPECT_STREQ(szOutFilenameLine, "");
    // These counts match the CountWords cases below: "total  due" is 2 because a double space
    // counts once, "" is 1, and " name: " is 2 because the leading space adds a word and the
    // trailing one does not.
    EXPECT_EQ(lExtractOnCharsNumWords, 2);
    EXPECT_EQ(lExtractUntilCharsNumWords, 1);
    EXPECT_EQ(lExtractFilenameNumWords, 2);
    EXPECT_NE(g_runStart, 0);
}

TEST(RunState, APositionsPassStaysOnUntilTheNextProcessOrShow) {
    ResetGlobalStores();
    CMainDlg dlg;
    dlg.PAGEEXTRACT = "Bookmarks Level 2";
    // The flag survives ResetRunStateForProcessFile and is cleared by ResetRunStateForShow, which
    // also sets g_bShow and takes the mode from PAGEEXTRACT.
    ResetRunStateForPositionsPass(nullptr);
    EXPECT_EQ(g_bPositions, 1);
    ResetRunStateForProcessFile();
    EXPECT_EQ(g_bPositions, 1);
    ResetRunStateForShow(dlg);
    EXPECT_EQ(g_bPositions, 0);
    EXPECT_EQ(g_bShow, 1);
    EXPECT_EQ(lAquireType, e_bookmarks_level2);
}

TEST(RunState, AScanTakesItsDocumentAndTheDialogsOffset) {
    ResetGlobalStores();
    CMainDlg dlg;
    dlg.OFFSETFIRST = 2;
    DirtyRunState();
    // The dialog becomes g_pScanDlg, its OFFSETFIRST becomes g_nRunOffsetFirst, and 12 comes back
    // as g_nPages.
    ResetRunStateForScan(&dlg, nullptr, nullptr, 12);
    EXPECT_EQ(g_pScanDlg, &dlg);
    EXPECT_EQ(g_nPages, 12);
    EXPECT_EQ(g_nRunOffsetFirst, 2);
    EXPECT_EQ(g_bStop, 0);
    EXPECT_STREQ(g_findWin[3], "");
    EXPECT_EQ(lStartPage, -1);
}

TEST(CountWords, CountsWordsAsTheMatcherWindowsDo) {
    const struct {
        const char* text;
        int words;
    } cases[] = {{"", 1}, {"a", 1}, {"a b", 2}, {"a  b", 2}, {" a", 2}, {"a ", 1}, {"a b c", 3}};
    for (const auto& c : cases) EXPECT_EQ(CountWords(c.text), c.words) << '"' << c.text << '"';
}

TEST(GetAquireType, ModeByExactNameAndModeZeroForAnythingElse) {
    CMainDlg dlg;
    // A mode's number is its index in kPageExtractModeNames, so the names and the mode numbering
    // must stay in the same order.
    for (std::size_t mode = 0; mode < kPageExtractModeNames.size(); ++mode) {
        dlg.PAGEEXTRACT = kPageExtractModeNames[mode];
        EXPECT_EQ(GetAquireType(dlg), static_cast<int>(mode));
    }
    // A different case, a trailing space or an empty text each fall back to e_from_to_next,
    // because a name must match exactly.
    for (const char* other : {"bookmarks", "Bookmarks ", ""}) {
        dlg.PAGEEXTRACT = other;
        EXPECT_EQ(GetAquireType(dlg), e_from_to_next) << other;
    }
}

}  // namespace
