// The page scan with the word matcher and the name capture, against the in-process host on
// generated documents: the page ranges of every word mode, the names, the page window of the
// scan, the positions pass and the show pass.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/documents.h"
#include "costly_pdf.h"
#include "dialogs/word_count.h"
#include "engine/modes.h"
#include "engine/page_extraction.h"
#include "engine/page_scan.h"
#include "engine/run_state.h"
#include "engine/text_util.h"
#include "engine/word_matcher.h"
#include "engine_host.h"
#include "file_bytes.h"
#include "win/memory_status.h"
#include "win/message_box.h"
#include "win/ui_automation.h"

namespace {

// Output name -> the 0-based source pages it holds (each source page starts with "p<n>").
using Outputs = std::map<std::string, std::vector<int>>;

class ScanTest : public qbtest::EngineHostTest {
protected:
    void SetUp() override {
        EngineHostTest::SetUp();
        dlg.PREFIXFILENAME = "";
        std::strcpy(g_szFilenameMode, kFilenameModeNames[e_name_next_word]);
    }

    // A document whose page i holds the word "p<i>" on its first line, then the given lines.
    std::string Document(const std::vector<std::vector<std::string>>& pages, int rotate = 0) {
        qbfixtures::FixtureDocument fixture;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            std::vector<std::string> lines = {"p" + std::to_string(i)};
            lines.insert(lines.end(), pages[i].begin(), pages[i].end());
            fixture.pages.push_back(qbtest::PageWithLines(lines));
            fixture.pages.back().rotate = rotate;
        }
        return WritePdf("source.pdf", fixture);
    }

    // Runs a split scan of the document in the given mode, as Process would start it.
    Outputs Run(const std::string& path, int mode) {
        host().views().CloseAll();
        OpenSource(path);
        dlg.PAGEEXTRACT = kPageExtractModeNames[static_cast<std::size_t>(mode)];
        ResetRunStateForProcess(dlg);
        ResetRunStateForProcessFile();
        lAquireType = GetAquireType(dlg);
        ScanDocument(dlg);
        return Collect();
    }

    Outputs Collect() {
        Outputs outputs;
        DIR* dir = opendir(scratch_.path().c_str());
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() < 4 || name.substr(name.size() - 4) != ".pdf" || name == "source.pdf") continue;
            std::vector<int> pages;
            for (const std::string& first : FirstWords(scratch_ / name)) pages.push_back(std::stoi(first.substr(1)));
            outputs[name.substr(0, name.size() - 4)] = pages;
        }
        closedir(dir);
        return outputs;
    }

    // An output file as an earlier run left it: one page, p9.
    void WriteHeldBefore(const std::string& name) {
        qbfixtures::FixtureDocument fixture;
        fixture.pages = {qbtest::PageWithLines({"p9"})};
        WritePdf(name, fixture);
    }

    static std::vector<int> Pages(int first, int last) {
        std::vector<int> pages;
        for (int p = first; p <= last; ++p) pages.push_back(p);
        return pages;
    }
};

TEST_F(ScanTest, NextMatchRangesOverlapOnAPageWithTwoFinds) {
    const std::string doc = Document({{"account: A"}, {}, {}, {"account: B", "account: C"}, {}, {}, {},
                                      {"account: D"}, {}, {}});
    EXPECT_EQ(Run(doc, e_from_to_next),
              (Outputs{{"A", Pages(0, 2)}, {"B", Pages(3, 3)}, {"C", Pages(3, 6)}, {"D", Pages(7, 9)}}));
    EXPECT_EQ(g_nOutputFiles, 4);
}

TEST_F(ScanTest, MatchedPageOnly) {
    const std::string doc = Document({{"account: A"}, {}, {"account: B"}, {}});
    EXPECT_EQ(Run(doc, e_matched_page_only), (Outputs{{"A", Pages(0, 0)}, {"B", Pages(2, 2)}}));
}

TEST_F(ScanTest, AFindAtTheEndOfAPageOpensOnTheNextAndAtTheEndOfTheDocumentOpensNothing) {
    const std::string doc = Document({{"x"}, {}, {"last account:"}, {"Next"}, {"account:"}});
    EXPECT_EQ(Run(doc, e_from_to_next), (Outputs{{"p3", Pages(3, 3)}}));
}

TEST_F(ScanTest, ATwoWordFindAcrossAPageBreakBelongsToThePageOfItsLastWord) {
    // No page markers here: "total" must be the last word of page 3 and "due" the first of page 4.
    qbfixtures::FixtureDocument fixture;
    for (const char* line : {"x", "y", "z", "the total", "due Acme", "w"})
        fixture.pages.push_back(qbtest::PageWithLines({line}));
    const std::string doc = WritePdf("break.pdf", fixture);
    for (const char* find : {"total due", "total  due"}) {
        dlg.FINDSTRING = find;
        host().views().CloseAll();
        OpenSource(doc);
        ResetRunStateForProcess(dlg);
        ResetRunStateForProcessFile();
        ScanDocument(dlg);
    }
    EXPECT_EQ(PageCount(scratch_ / "Acme.pdf"), 2);
    EXPECT_EQ(FirstWords(scratch_ / "Acme.pdf"), (std::vector<std::string>{"due", "w"}));
    EXPECT_EQ(g_nOutputFiles, 0) << "a find text with two spaces never completes";
}

TEST_F(ScanTest, IgnoreCase) {
    const std::string doc = Document({{"ACCOUNT: A"}, {}});
    EXPECT_TRUE(Run(doc, e_from_to_next).empty());
    dlg.IGNORECASE = 1;
    EXPECT_EQ(Run(doc, e_from_to_next), (Outputs{{"A", Pages(0, 1)}}));
}

TEST_F(ScanTest, UntilModes) {
    dlg.EXTRACTUNTIL = "end";
    const std::string until = Document({{"end"}, {}, {"account: A"}, {"account: B"}, {}, {"end"}, {}, {}});
    EXPECT_EQ(Run(until, e_from_to_until), (Outputs{{"A", Pages(2, 5)}}));
}

TEST_F(ScanTest, UntilWithPositions) {
    // The find at (72, 680) opens, every "stop" at (72, 660) closes the range on the page before
    // and opens the next one after it.
    dlg.FINDSTRING = "";
    dlg.MATCHPOSH = "72";
    dlg.MATCHPOSV = "680";
    dlg.EXTRACTUNTIL = "stop";
    dlg.UNTILMATCHPOSH = 72;
    dlg.UNTILMATCHPOSV = 660;
    std::strcpy(g_szFilenameMode, kFilenameModeNames[e_name_page_start]);
    const std::string doc =
        Document({{"x"}, {"First", "more"}, {}, {}, {"y", "stop", "more"}, {}, {}, {}, {"z", "stop", "more"}, {}});
    EXPECT_EQ(Run(doc, e_from_to_until_position), (Outputs{{"2", Pages(1, 3)}, {"5", Pages(4, 7)}, {"9", Pages(8, 9)}}));
}

TEST_F(ScanTest, UniqueNamesMergeARunOfEqualNames) {
    dlg.FINDSTRING = "";
    dlg.MATCHPOSH = "72";
    dlg.MATCHPOSV = "680";
    std::strcpy(g_szFilenameMode, kFilenameModeNames[e_name_hv_match]);
    const std::string doc = Document({{"A", "more"}, {}, {"A", "more"}, {}, {"B", "more"}, {}});
    EXPECT_EQ(Run(doc, e_from_to_nextu_position), (Outputs{{"A", Pages(0, 3)}, {"B", Pages(4, 5)}}));
    EXPECT_EQ(g_nOutputFiles, 2);

    // Appending keeps what the file held before the run and adds each page once.
    for (const char* name : {"A.pdf", "B.pdf"}) std::remove((scratch_ / name).c_str());
    WriteHeldBefore("A.pdf");
    dlg.ALWAYSAPPEND = 1;
    EXPECT_EQ(Run(doc, e_from_to_nextu_position),
              (Outputs{{"A", {9, 0, 1, 2, 3}}, {"B", Pages(4, 5)}}));
    EXPECT_EQ(g_nOutputFiles, 2);
}

TEST_F(ScanTest, TheFirstRangeOfAUniqueRunStartsAtItsOwnPage) {
    // Without a captured line both names are empty at the first close: that is no repetition.
    const std::string doc = Document({{"x"}, {}, {"account: A"}, {}, {"account: B"}, {}});
    EXPECT_EQ(Run(doc, e_from_to_nextu), (Outputs{{"A", Pages(2, 3)}, {"B", Pages(4, 5)}}));
}

// A run of ranges with one name ends in one output: the merged range goes into the file of the
// first range, which then holds each page once, after what it held before the run.
TEST_F(ScanTest, AMergedUniqueRangeAddsOnlyThePagesAfterTheEarlierRange) {
    using PageLines = std::vector<std::vector<std::string>>;
    const PageLines aab = {{"account: A"}, {}, {"account: A"}, {}, {"account: B"}, {}};
    const struct {
        const PageLines& pages;
        int mode;
        int naming;
        int alwaysAppend;
        bool heldBefore;  // A.pdf holds one page (p9) before the run
        Outputs expected;
    } cases[] = {
        {aab, e_from_to_nextu, e_name_next_word, 1, true, {{"A", {9, 0, 1, 2, 3}}, {"B", {4, 5}}}},
        {aab, e_from_to_nextu, e_name_next_word, 1, false, {{"A", {0, 1, 2, 3}}, {"B", {4, 5}}}},
        {aab, e_from_to_nextu, e_name_next_word, 0, true, {{"A", {0, 1, 2, 3}}, {"B", {4, 5}}}},
        {aab, e_from_to_nextu, e_name_rest_of_line, 1, true,
         {{"A", {9, 0, 1, 2, 3}}, {"B", {4, 5}}}},
        // A merged range under a name of its own is a file of its own, with every page.
        {aab, e_from_to_nextu, e_name_page_range, 1, false,
         {{"1-2", {0, 1}}, {"1-4", {0, 1, 2, 3}}, {"5-6", {4, 5}}}},
        // Three finds on page 1: the third range adds no page that the file does not hold.
        {{{"account: A"}, {"account: A", "account: A", "account: A"}, {}},
         e_from_to_nextu, e_name_next_word, 1, false, {{"A", {0, 1, 2}}}},
    };
    for (const auto& c : cases) {
        const std::string label =
            std::string(kPageExtractModeNames[static_cast<std::size_t>(c.mode)]) + " / " +
            kFilenameModeNames[static_cast<std::size_t>(c.naming)] + " / append " +
            std::to_string(c.alwaysAppend) + (c.heldBefore ? " / held before" : "");
        for (const auto& [name, pages] : Collect())
            std::remove((scratch_ / (name + ".pdf")).c_str());
        if (c.heldBefore) WriteHeldBefore("A.pdf");
        dlg.ALWAYSAPPEND = c.alwaysAppend;
        std::strcpy(g_szFilenameMode, kFilenameModeNames[static_cast<std::size_t>(c.naming)]);
        win::automation::ClearRecordedPrompts();
        EXPECT_EQ(Run(Document(c.pages), c.mode), c.expected) << label;
        EXPECT_TRUE(PromptTexts().empty()) << label << ": " << PromptTexts().front();
    }
}

// Names longer than the buffers that words, titles and lines are read into are told apart by
// their whole texts: four words of 85, 110, 85 and 84 CJK characters that share their first 84,
// three such bookmark titles, two ASCII words of 265 bytes that share their first 255, and two
// lines of 1,099 bytes that share their first 1,089 are different names. The first is saved
// under its shortened name; every later one, whose shortened name is taken, is refused with the
// reason (in the unique mode too, where it is no repetition of the first), and the run goes on.
TEST_F(ScanTest, NamesThatDifferOnlyPastTheirBuffersNeverShareAFile) {
    auto times = [](const std::string& text, std::size_t count) {
        std::string out;
        while (count-- > 0) out += text;
        return out;
    };
    const std::string cjk = "\xe4\xb8\xad", second = "\xe6\x96\x87", third = "\xe5\xad\x97";
    const std::string shared = times(cjk, 84);
    const std::vector<std::string> cjkNames = {shared + second, shared + times(third, 26),
                                               shared + third, shared};
    const std::vector<std::string> asciiNames = {std::string(255, 'n') + std::string(10, 'q'),
                                                 std::string(255, 'n') + std::string(10, 'r')};
    const std::string words = times("nnnnnnnnn ", 109);
    const struct {
        const char* what;
        std::vector<std::string> names;  // one per page
        int naming;  // the word after the find, a bookmark title, or the line after "Customer:"
        int mode;
        std::string saved;              // the one output, of page 0
        std::vector<int> refusedPages;  // 1-based
    } cases[] = {
        {"CJK words", cjkNames, e_name_next_word, e_from_to_next, times(cjk, 83), {2, 3, 4}},
        {"CJK bookmark titles", {cjkNames[0], cjkNames[1], cjkNames[2]}, e_name_bookmark, e_bookmarks,
         times(cjk, 83), {2, 3}},
        {"ASCII words", asciiNames, e_name_next_word, e_from_to_next, std::string(251, 'n'), {2}},
        {"ASCII words, unique names", asciiNames, e_name_next_word, e_from_to_nextu, std::string(251, 'n'), {2}},
        {"lines", {words + "qqqqqqqqq", words + "rrrrrrrrr"}, e_name_rest_of_line, e_from_to_next,
         words.substr(0, 251), {2}},
    };
    dlg.EXTRACTFILENAME = "Customer:";
    dlg.ADDBWORDS = "*";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, pages] : Collect()) std::remove((scratch_ / (name + ".pdf")).c_str());
        std::strcpy(g_szFilenameMode, kFilenameModeNames[static_cast<std::size_t>(c.naming)]);
        qbfixtures::FixtureDocument fixture;
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            const std::string& name = c.names[i];
            qbfixtures::Page page = qbtest::PageWithLines({"p" + std::to_string(i), "account:"});
            page.width = 3000;
            if (c.naming == e_name_bookmark) {
                fixture.bookmarks.push_back({name, false, static_cast<int>(i), qbfixtures::Destination::FitArray, {}});
            } else if (c.naming == e_name_rest_of_line) {
                page.texts.push_back({"Customer: " + name, 72, 660, 4});
            } else if (CharacterCount(name) == name.size()) {
                page.texts.push_back({name, 130, 680});
            } else {
                // A CJK word is drawn as one glyph per character and reads as the characters.
                page.texts.push_back({std::string(CharacterCount(name), 'x'), 130, 680, 12,
                                      qbfixtures::Font::Helvetica, name});
            }
            fixture.pages.push_back(page);
        }
        win::automation::ClearRecordedPrompts();
        EXPECT_EQ(Run(WritePdf("source.pdf", fixture), c.mode), (Outputs{{c.saved, {0}}}));
        EXPECT_EQ(g_nOutputFiles, 1);
        const std::vector<std::string> prompts = PromptTexts();
        EXPECT_EQ(prompts.size(), c.refusedPages.size());
        for (std::size_t i = 0; i < std::min(prompts.size(), c.refusedPages.size()); ++i) {
            const std::string page = std::to_string(c.refusedPages[i]);
            EXPECT_EQ(prompts[i].rfind("Abort!! Can't name the output file of pages " + page + " to " + page +
                                           ": shortened to fit, its name would be that of the output file",
                                       0),
                      0u)
                << prompts[i];
        }
    }
}

TEST_F(ScanTest, PageWindowOfTheScan) {
    std::vector<std::vector<std::string>> pages(10);
    for (auto& page : pages) page = {"account: n"};
    const std::string doc = Document(pages);
    const struct {
        int start, to;
        std::vector<int> read;
        int nPages;
    } cases[] = {
        {3, 0, Pages(2, 9), 10}, {3, -2, Pages(2, 7), 8}, {3, -10, Pages(2, 9), 10},
        {3, -11, Pages(2, 9), 10}, {0, 4, Pages(0, 3), 10}, {-5, 2, Pages(0, 1), 10},
        {INT_MIN, 2, Pages(0, 1), 10}, {INT_MAX, 0, {}, 10},
        // Pages past the end hold no words: the same outputs as up to the last page.
        {8, 12, Pages(7, 9), 10}, {8, INT_MAX, Pages(7, 9), 10},
    };
    for (const auto& c : cases) {
        dlg.STARTFROMPAGE = c.start;
        dlg.TOPAGE = c.to;
        dlg.PAGEEXTRACT = kPageExtractModeNames[e_matched_page_only];
        std::strcpy(g_szFilenameMode, kFilenameModeNames[e_name_page_start]);
        for (int p : Pages(0, 9)) std::remove((scratch_ / (std::to_string(p + 1) + ".pdf")).c_str());
        const Outputs outputs = Run(doc, e_matched_page_only);
        std::vector<int> read;
        for (const auto& [name, held] : outputs) read.push_back(std::stoi(name) - 1);
        std::sort(read.begin(), read.end());
        EXPECT_EQ(read, c.read) << c.start << " " << c.to;
        EXPECT_EQ(g_nPages, c.nPages) << c.start << " " << c.to;
        EXPECT_LE(CurrentPDDoc->finders.size(), 10u) << "no word finder for a page past the end";
    }
}

TEST_F(ScanTest, RestOfLineNamesAndTheirContinuationOnTheNextPage) {
    dlg.EXTRACTFILENAME = "Customer:";
    dlg.ADDBWORDS = "*";
    std::strcpy(g_szFilenameMode, kFilenameModeNames[e_name_rest_of_line]);
    const std::string doc = Document({{"account: 1", "Customer: Acme Ltd , Leeds"}, {"next"}});
    EXPECT_EQ(Run(doc, e_from_to_next), (Outputs{{"Acme Ltd, Leeds", Pages(0, 1)}}));

    std::strcpy(g_szFilenameMode, kFilenameModeNames[e_name_rest_of_line_next_page]);
    dlg.ADDBWORDS = "-";
    const std::string continued = Document({{"account: 1", "Customer: Acme Ltd"}, {"Branch"}});
    std::remove((scratch_ / "Acme Ltd, Leeds.pdf").c_str());
    EXPECT_EQ(Run(continued, e_from_to_next), (Outputs{{"Acme-Ltd_p1", Pages(0, 1)}}));
}

TEST_F(ScanTest, LinesOnQuarterTurnedPagesRunAlongH) {
    dlg.EXTRACTFILENAME = "Customer:";
    std::strcpy(g_szFilenameMode, kFilenameModeNames[e_name_rest_of_line]);
    const std::string doc = Document({{"account: 1", "Customer: Acme Ltd"}, {}}, 90);
    host().views().CloseAll();
    // On a page turned by 90 degrees the words of one printed line share v, not h: the line
    // holds only the filename word's own word (each word has its own h).
    const Outputs outputs = Run(doc, e_from_to_next);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs.begin()->first, "Acme");
}

TEST_F(ScanTest, ThePositionsPassListsTheWordsOfThePageInViewInAnyMode) {
    // The word column is 20 characters wide, counted in characters of UTF-8.
    const std::string doc = Document({{"account: A", "Zo\xc3\xab"}, {"alpha beta"}});
    for (int mode : {e_from_to_next, e_bookmarks}) {
        const std::string file = scratch_ / "page_positions.txt";
        g_positionsFile = std::fopen(file.c_str(), "wb");
        WritePositionsFileHeader(g_positionsFile, file.c_str(), "in.pdf");
        ResetRunStateForPositionsPass(g_positionsFile);
        host().views().CloseAll();
        OpenSource(doc);
        dlg.PAGEEXTRACT = kPageExtractModeNames[static_cast<std::size_t>(mode)];
        lAquireType = mode;
        g_bPositions = 1;
        ScanDocument(dlg);
        std::fclose(g_positionsFile);
        g_positionsFile = nullptr;
        EXPECT_TRUE(Collect().empty());
        EXPECT_EQ(qbtest::ReadFileBytes(file),
                  "View file: " + file + "\r\nSource PDF File: in.pdf\r\n\r\n"
                  "Below are the coordinate positions of every word on the current page in view,\r\n"
                  "to optionally match on this position enter the coordinates in the main screen 'At position' boxes\r\n"
                  "i.e. h=horizontal position, v=vertical position\r\n\r\n"
                  "Word                \tHoriz\tVert\r\n----                \t-----\t----\r\n\r\n"
                  "p0                  \t72 \t700\r\n"
                  "account:            \t72 \t680\r\n"
                  "A                   \t120\t680\r\n"
                  "Zo\xc3\xab                 \t72 \t660\r\n");
    }
}

TEST_F(ScanTest, AShowPassHighlightsEveryFindAndStopsOnNo) {
    const std::string doc = Document({{"account: A"}, {"account: B"}, {"account: C"}});
    host().views().CloseAll();
    OpenSource(doc);
    ResetRunStateForShow(dlg);
    win::automation::QueueAnswer(IDYES);
    win::automation::QueueAnswer(IDYES);
    win::automation::QueueAnswer(IDYES);
    ScanDocument(dlg);
    EXPECT_EQ(g_nHighlights, 3);
    EXPECT_TRUE(Collect().empty());
    EXPECT_EQ(PromptTexts().back(), "No more matches found.");

    win::automation::ClearRecordedPrompts();
    win::automation::QueueAnswer(IDNO);
    ResetRunStateForShow(dlg);
    ScanDocument(dlg);
    EXPECT_EQ(g_nHighlights, 1);
    EXPECT_EQ(PromptTexts().size(), 1u) << "a stopped pass ends without a message";

    win::automation::ClearRecordedPrompts();
    dlg.FINDSTRING = "nothing";
    ResetRunStateForShow(dlg);
    ScanDocument(dlg);
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{
                                 "No matches found,\r\nplease note: word searching is case sensitive & must contain "
                                 "the full word"}));
}

TEST_F(ScanTest, AFailedSaveEndsTheScanWithTheAlertsOfEveryFrame) {
    qbtest::ScopedEnv limit("QB_FILE_WAIT_SECONDS", "1");
    dlg.OUTPUTDIR = (scratch_ / "missing").c_str();
    const std::string doc = Document({{"account: A"}, {"account: B"}, {"account: C"}});
    EXPECT_TRUE(Run(doc, e_from_to_next).empty());
    const auto prompts = PromptTexts();
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[0].rfind("Abort!! Save Error message: ", 0), 0u);
    EXPECT_EQ(prompts[1].rfind("Abort!! Error message: ", 0), 0u);
    EXPECT_EQ(prompts[2].rfind("Abort!! Find Word Error message: ", 0), 0u);
}

// A page whose drawing goes beyond the reader's budget (10^5 words) is left unread, which ends
// the scan as any error of the word finder does: the alert names the file, the page and why, and
// no range after it (page 2's find) is saved.
TEST_F(ScanTest, APageBeyondTheReadersBudgetEndsTheScan) {
    const std::string path = scratch_ / "wordy.pdf";
    qbfixtures::writeWordyPage(path, 100000);
    dlg.FINDSTRING = "Statement";
    host().views().CloseAll();
    OpenSource(path);
    dlg.PAGEEXTRACT = kPageExtractModeNames[e_from_to_next];
    ResetRunStateForProcess(dlg);
    ResetRunStateForProcessFile();
    lAquireType = GetAquireType(dlg);
    ScanDocument(dlg);
    EXPECT_EQ(PromptTexts(),
              std::vector<std::string>{"Abort!! Find Word Error message: PDWordFinderEnumWords: " +
                                       path +
                                       ": the text of page 1 is not read: its content expands "
                                       "beyond 200000 glyphs"});
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "of.pdf"));
    EXPECT_EQ(g_nOutputFiles, 0);
}

// With the safeguard's limits lowered to 5 extractions and 10 pages, extraction 6 of a 12-page
// source finds memory low (the figure is injected): the source is closed and reopened. Page
// k < 8 holds a find and is the destination of bookmark boundary k; the outline is A1 and A2
// with 2 sections each, then A3 with 1, so that the reopen falls on the last section of A2.
class ReopenScanTest : public ScanTest {
  protected:
    static constexpr int kPages = 12;
    static constexpr int kRanges = 8;
    static constexpr int kAfterExtractions = 5;

    void SetUp() override {
        ScanTest::SetUp();
        g_reopenLimits.afterExtractions = kAfterExtractions;
        g_reopenLimits.minimumPages = 10;
        qbfixtures::FixtureDocument fixture;
        for (int page = 0; page < kPages; ++page) {
            std::vector<std::string> lines = {"p" + std::to_string(page)};
            if (page < kRanges) lines.push_back("account: R" + std::to_string(page));
            fixture.pages.push_back(qbtest::PageWithLines(lines));
        }
        int boundary = 0;
        auto mark = [&](const std::string& title) {
            byWords["R" + std::to_string(boundary)] = {boundary};
            byBookmarks[title] =
                boundary + 1 < kRanges ? Pages(boundary, boundary) : Pages(boundary, kPages - 1);
            return qbfixtures::Bookmark{
                title, false, boundary++, qbfixtures::Destination::FitArray, {}};
        };
        for (int chapter = 1; chapter <= 3; ++chapter) {
            const std::string name = "A" + std::to_string(chapter);
            fixture.bookmarks.push_back(mark(name));
            for (int section = 1; section <= (chapter < 3 ? 2 : 1); ++section)
                fixture.bookmarks.back().children.push_back(
                    mark(name + "." + std::to_string(section)));
        }
        source = WritePdf("source.pdf", fixture);
        // The plug-in's document-opened handler sets the flag the reopen waits for; the test
        // counts the opens.
        s_opens = 0;
        ASCallback opened = ASCallbackCreate(
            testExtension(), +[](AVDoc, ASErrorCode, void*) {
                g_docOpened = 1;
                ++s_opens;
            });
        AVAppRegisterNotification(AVDocDidOpenNSEL, testExtension(), opened, nullptr);
        win::testing::SetAvailablePhysicalMemory(39ull << 20);
    }
    void TearDown() override {
        win::testing::SetAvailablePhysicalMemory(std::nullopt);
        ScanTest::TearDown();
    }

    void ExpectOneReopenAndNoMessage() {
        EXPECT_EQ(s_opens, 2) << "the source opened for the run, then once again";
        EXPECT_EQ(g_nExtractsSinceReopen, kRanges - kAfterExtractions) << "reopened at the sixth";
        EXPECT_EQ(PromptTexts(), std::vector<std::string>{});
    }

    static inline int s_opens = 0;
    std::string source;
    Outputs byWords;
    Outputs byBookmarks;
};

TEST_F(ReopenScanTest, ThePageScanReadsThePagesAfterTheReopenInTheReopenedSource) {
    EXPECT_EQ(Run(source, e_matched_page_only), byWords);
    ExpectOneReopenAndNoMessage();
}

TEST_F(ReopenScanTest, TheBookmarkSplitGoesOnAtTheSamePlaceInTheReopenedSource) {
    std::strcpy(g_szFilenameMode, kFilenameModeNames[e_name_bookmark]);
    EXPECT_EQ(Run(source, e_bookmarks), byBookmarks);
    ExpectOneReopenAndNoMessage();
}

TEST(MatchTexts, PositionRangesAndRules) {
    const struct {
        const char* text;
        int from, to, alt;
    } ranges[] = {{"120", 120, 120, 120},     {"120-125", 120, 125, 120},
                  {"120|300", 120, 120, 300}, {"120-125|300", 120, 125, 300},
                  {"-5", -5, -5, -5},         {"", 0, 0, 0}};
    for (const auto& c : ranges) {
        const PositionRange range = ParsePositionRange(c.text);
        EXPECT_EQ((std::vector<int>{range.from, range.to, range.alt}),
                  (std::vector<int>{c.from, c.to, c.alt}))
            << c.text;
    }
    const struct {
        const char *h, *v;
        int wordH, wordV, length;
        bool passes;
    } rules[] = {
        {"120-125", "320", 122, 320, 3, true}, {"120-125", "320", 126, 320, 3, false},
        {"0", "320", 999, 320, 3, true},       {"0", "320-325", 999, 322, 3, false},
        {"-5", "320", 999, 320, 5, true},      {"-5", "320", 999, 320, 4, false},
        {"", "", 0, 55, 3, true},              {"", "", 55, 55, 3, false},
        {"120|300", "320", 300, 320, 3, true}, {"120|300", "320", 200, 320, 3, false},
    };
    for (const auto& r : rules)
        EXPECT_EQ(PositionTest(ParsePositionRange(r.h), ParsePositionRange(r.v), r.wordH, r.wordV,
                               r.length),
                  r.passes)
            << r.h << " " << r.v << " " << r.wordH << "," << r.wordV;
}

TEST(MatchTexts, TextsTheWindowsCannotHoldAreRefusedBeforeARun) {
    CMainDlg dlg;
    EXPECT_EQ(CheckMatchTexts(dlg), "");
    std::string twentyOne;
    for (int i = 0; i < 21; ++i) twentyOne += (i ? " w" : "w");
    dlg.EXTRACTUNTIL = twentyOne.c_str();
    EXPECT_NE(CheckMatchTexts(dlg).find("more than 20 words"), std::string::npos);
    dlg.EXTRACTUNTIL = "";
    dlg.FINDSTRING = ("a " + std::string(50, 'x')).c_str();
    EXPECT_NE(CheckMatchTexts(dlg).find("longer than 49"), std::string::npos);
}

}  // namespace
