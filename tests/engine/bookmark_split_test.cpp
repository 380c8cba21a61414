// Bookmark split against the in-process host: the level rules of the three bookmark modes, the
// ranges and names of the output files (read back from disk), titles in both encodings and with
// NUL bytes, damaged outlines that cost only their damaged part, and the walk's own bounds on
// outlines that loop or never end (served by a stand-in outline in place of the host's, which
// leaves loops out).
#include "engine/bookmark_split.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dialogs/main_dlg.h"
#include "engine/modes.h"
#include "engine/run_state.h"
#include "engine/text_util.h"
#include "host_fixture.h"
#include "store_reset.h"
#include "win/ui_automation.h"

namespace {

using qbfixtures::Bookmark;
using qbfixtures::Destination;
using qbfixtures::OutlineDamage;

// An output file's name (without folder and ".pdf") and the source pages it holds.
using Outputs = std::map<std::string, std::vector<int>>;

std::vector<int> Pages(int first, int last) {
    std::vector<int> pages;
    for (int page = first; page <= last; ++page) pages.push_back(page);
    return pages;
}

Bookmark Mark(std::string title, int page, std::vector<Bookmark> children = {}) {
    return {std::move(title), false, page, Destination::FitArray, std::move(children)};
}

class BookmarkSplitTest : public qbtest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        ResetGlobalStores();
        ResetRunStateForProcessFile();
        outDir_ = scratch_ / "out";
        std::filesystem::create_directories(outDir_);
        dlg.OUTPUTDIR = outDir_.c_str();
        dlg.PREFIXFILENAME = "";
        std::strcpy(g_szFilenameMode, kFilenameModeNames[e_name_bookmark]);
    }

    // Opens a document of `pages` pages, page n showing the word "p<n>", with the outline.
    AVDoc OpenOutlined(int pages, std::vector<Bookmark> bookmarks,
                       OutlineDamage damage = OutlineDamage::None,
                       const std::string& name = "source.pdf") {
        qbfixtures::FixtureDocument fixture;
        for (int page = 0; page < pages; ++page) {
            fixture.pages.push_back(qbtest::PageWithLines({"p" + std::to_string(page)}));
        }
        fixture.bookmarks = std::move(bookmarks);
        fixture.damage = damage;
        dlg.FILENAME = WritePdf(name, fixture).c_str();
        AVDoc view = OpenView(dlg.FILENAME.GetString());
        EXPECT_NE(view, nullptr) << name;
        return view;
    }

    void Split(int mode) {
        dlg.PAGEEXTRACT = kPageExtractModeNames[static_cast<std::size_t>(mode)];
        lAquireType = mode;
        SplitByBookmarks(dlg);
    }

    // A split of its own: without the prompts, output files and run state of an earlier one.
    void SplitAfresh(int mode) {
        win::automation::ClearRecordedPrompts();
        std::filesystem::remove_all(outDir_);
        std::filesystem::create_directories(outDir_);
        ResetRunStateForProcessFile();
        Split(mode);
    }

    // Every file in the output folder with the source pages it holds, read from its words.
    Outputs ReadOutputs() {
        Outputs outputs;
        for (const auto& entry : std::filesystem::directory_iterator(outDir_)) {
            if (!entry.is_regular_file()) continue;
            AVDoc view = OpenView(entry.path().string());
            EXPECT_NE(view, nullptr) << entry.path();
            if (view == nullptr) continue;
            outputs[entry.path().stem().string()] = SourcePagesOf(AVDocGetPDDoc(view));
            AVDocClose(view, true);
        }
        return outputs;
    }

    std::vector<int> SourcePagesOf(PDDoc doc) {
        static std::string firstWord;
        ASCallback takeFirst = ASCallbackCreate(
            testExtension(), +[](PDWordFinder, PDWord word, ASInt32, void*) -> ASBool {
                char text[64];
                PDWordGetString(word, text, sizeof text);
                firstWord = text;
                return 0;
            });
        PDWordFinder finder = PDDocCreateWordFinder(doc, nullptr, nullptr, nullptr, 4, 4, nullptr);
        std::vector<int> pages;
        for (int page = 0; page < PDDocGetNumPages(doc); ++page) {
            firstWord.clear();
            PDWordFinderEnumWords(finder, page, takeFirst, nullptr);
            pages.push_back(firstWord.size() > 1 ? std::stoi(firstWord.substr(1)) : -1);
        }
        PDWordFinderDestroy(finder);
        return pages;
    }

    bool AlertShown() const {
        for (const std::string& text : PromptTexts()) {
            if (text == kBadBookmarksAlert) return true;
        }
        return false;
    }

    CMainDlg dlg;
    std::string outDir_;
};

TEST_F(BookmarkSplitTest, BookmarksInPageOrderSplitToTheLastPage) {
    OpenOutlined(12, {Mark("First", 0), Mark("Second", 4), Mark("Third", 9)});
    Split(e_bookmarks);
    EXPECT_EQ(ReadOutputs(),
              (Outputs{{"First", Pages(0, 3)}, {"Second", Pages(4, 8)}, {"Third", Pages(9, 11)}}));
    EXPECT_TRUE(PromptTexts().empty());
    EXPECT_EQ(lStartPage, 9);
    EXPECT_EQ(lEndPage, 11);
    EXPECT_STREQ(g_szBuf, "Third");
}

TEST_F(BookmarkSplitTest, LevelRulesOfTheThreeModes) {
    // Levels: Ch1 and Ch2 are the top level (0), the sections below them level 1, Deep level 2.
    const std::vector<Bookmark> outline = {
        Mark("Ch1", 0, {Mark("S1a", 2), Mark("S1b", 4, {Mark("Deep", 5)})}),
        Mark("Ch2", 6, {Mark("S2a", 8)}),
    };
    const struct {
        int mode;
        Outputs expected;
    } cases[] = {
        {e_bookmarks,
         {{"Ch1", Pages(0, 1)},
          {"S1a", Pages(2, 3)},
          {"S1b", Pages(4, 4)},
          {"Deep", Pages(5, 5)},
          {"Ch2", Pages(6, 7)},
          {"S2a", Pages(8, 9)}}},
        {e_bookmarks_root, {{"Ch1", Pages(0, 5)}, {"Ch2", Pages(6, 9)}}},
        // Pages before the first level-1 bookmark are not extracted.
        {e_bookmarks_level2, {{"S1a", Pages(2, 3)}, {"S1b", Pages(4, 7)}, {"S2a", Pages(8, 9)}}},
    };
    OpenOutlined(10, outline);
    for (const auto& c : cases) {
        SplitAfresh(c.mode);
        EXPECT_EQ(ReadOutputs(), c.expected) << kPageExtractModeNames[c.mode];
    }
}

TEST_F(BookmarkSplitTest, RangesFollowTheOrderOfTheBookmarksNotOfThePages) {
    // Back goes before Front's start page and Same onto Back's: each closes the range before it
    // as its single start page.
    OpenOutlined(8, {Mark("Front", 5), Mark("Back", 2), Mark("Same", 2)});
    Split(e_bookmarks);
    EXPECT_EQ(ReadOutputs(),
              (Outputs{{"Front", Pages(5, 5)}, {"Back", Pages(2, 2)}, {"Same", Pages(2, 7)}}));
}

TEST_F(BookmarkSplitTest, NoBookmarksNoOutputAndNoMessage) {
    OpenOutlined(3, {});
    Split(e_bookmarks);
    EXPECT_TRUE(ReadOutputs().empty());
    EXPECT_TRUE(PromptTexts().empty());
    EXPECT_EQ(lStartPage, -1);
}

TEST_F(BookmarkSplitTest, NoActiveViewDoesNothing) {
    Split(e_bookmarks);
    EXPECT_TRUE(ReadOutputs().empty());
    EXPECT_TRUE(PromptTexts().empty());
}

TEST_F(BookmarkSplitTest, EmptyTitlesAndOtherActionsAreNoBoundariesButTheirChildrenAre) {
    Bookmark web = Mark("Web", 3, {Mark("UnderWeb", 4)});
    web.destination = Destination::UriAction;
    Bookmark none = Mark("NoAction", 5);
    none.destination = Destination::None;
    OpenOutlined(9, {Mark("Start", 0), Mark("", 2, {Mark("Child", 3)}), web, none, Mark("End", 7)});
    Split(e_bookmarks);
    EXPECT_EQ(ReadOutputs(), (Outputs{{"Start", Pages(0, 2)},
                                      {"Child", Pages(3, 3)},
                                      {"UnderWeb", Pages(4, 6)},
                                      {"End", Pages(7, 8)}}));
}

TEST_F(BookmarkSplitTest, TitlesInUtf16AndWithNulBytesAndEveryDestinationForm) {
    Bookmark utf16 = Mark("Über Ελληνικά", 1);
    utf16.utf16Title = true;
    Bookmark ascii16 = Mark("Plain16", 2);
    ascii16.utf16Title = true;
    Bookmark withNul = Mark(std::string("A\0B", 3), 3);
    std::vector<Bookmark> outline = {Mark("Xyz", 0), utf16, ascii16, withNul};
    const Destination forms[] = {Destination::XyzArray, Destination::NamedInDests,
                                 Destination::NamedInNameTree, Destination::GoToAction,
                                 Destination::GoToNamedAction};
    int page = 4;
    for (Destination form : forms) {
        Bookmark mark = Mark("Form" + std::to_string(page), page);
        mark.destination = form;
        outline.push_back(mark);
        ++page;
    }
    OpenOutlined(page + 1, outline);
    Split(e_bookmarks);
    EXPECT_EQ(ReadOutputs(), (Outputs{{"Xyz", Pages(0, 0)},
                                      {"Über Ελληνικά", Pages(1, 1)},
                                      {"Plain16", Pages(2, 2)},
                                      {"AB", Pages(3, 3)},
                                      {"Form4", Pages(4, 4)},
                                      {"Form5", Pages(5, 5)},
                                      {"Form6", Pages(6, 6)},
                                      {"Form7", Pages(7, 7)},
                                      {"Form8", Pages(8, 9)}}));
    EXPECT_TRUE(PromptTexts().empty());
}

TEST_F(BookmarkSplitTest, ADestinationThatFailsEndsItsVisitSilently) {
    // A page the document lacks, and a name nothing defines: those bookmarks are no boundaries
    // and their children are not visited; the walk goes on with the next sibling.
    Bookmark undefined = Mark("Undefined", 2, {Mark("UnderUndefined", 2)});
    undefined.destination = Destination::UndefinedName;
    OpenOutlined(6, {Mark("A", 0), Mark("Dangling", 40, {Mark("UnderDangling", 1)}), undefined,
                     Mark("B", 3)});
    Split(e_bookmarks);
    EXPECT_EQ(ReadOutputs(), (Outputs{{"A", Pages(0, 2)}, {"B", Pages(3, 5)}}));
    EXPECT_TRUE(PromptTexts().empty());
}

TEST_F(BookmarkSplitTest, AFailedSaveKeepsTheRangeOpenForTheNextBoundary) {
    // Named by page range, the range 4-6 cannot be saved (a folder holds its name): the visit of
    // C ends there, its child is not visited, and D closes the range from the same start page.
    qbtest::ScopedEnv shortWaits("QB_FILE_WAIT_SECONDS", "0.1");
    std::strcpy(g_szFilenameMode, kFilenameModeNames[e_name_page_range]);
    std::filesystem::create_directory(outDir_ + "/4-6.pdf");
    OpenOutlined(10, {Mark("A", 0), Mark("B", 3), Mark("C", 6, {Mark("C1", 7)}), Mark("D", 8)});
    Split(e_bookmarks);
    EXPECT_EQ(ReadOutputs(),
              (Outputs{{"1-3", Pages(0, 2)}, {"4-8", Pages(3, 7)}, {"9-10", Pages(8, 9)}}));
    ASSERT_EQ(PromptTexts().size(), 1u);
    EXPECT_NE(PromptTexts()[0].find("4-6.pdf"), std::string::npos) << PromptTexts()[0];
    EXPECT_FALSE(AlertShown());
}

TEST_F(BookmarkSplitTest, ALoopInTheOutlineCostsOnlyTheLoop) {
    // The loops lead back to A (from B's /Next, or from A1's /First): the walk ends that chain
    // and goes on; no message.
    for (OutlineDamage damage : {OutlineDamage::SiblingLoop, OutlineDamage::ChildLoop}) {
        const std::string name = "damaged" + std::to_string(static_cast<int>(damage)) + ".pdf";
        AVDoc view = OpenOutlined(4, {Mark("A", 0, {Mark("A1", 1)}), Mark("B", 2)}, damage, name);
        SplitAfresh(e_bookmarks);
        EXPECT_TRUE(PromptTexts().empty()) << name;
        EXPECT_EQ(ReadOutputs(),
                  (Outputs{{"A", Pages(0, 0)}, {"A1", Pages(1, 1)}, {"B", Pages(2, 3)}}))
            << name;
        AVDocClose(view, true);
    }
}

// A chain of bookmarks `levels` deep whose titles are empty (no boundaries, but their children
// are visited) except at the levels given, with the page each of those leads to.
Bookmark TitledChain(int levels, const std::map<int, std::pair<std::string, int>>& titled) {
    Bookmark top = Mark("", 0);
    Bookmark* current = &top;
    for (int level = 0; level < levels; ++level) {
        if (level > 0) {
            current->children.push_back(Mark("", 0));
            current = &current->children.back();
        }
        if (auto found = titled.find(level); found != titled.end()) {
            current->title = found->second.first;
            current->page = found->second.second;
        }
    }
    return top;
}

TEST_F(BookmarkSplitTest, ADeepOutlineIsWalkedToTheDepthBoundAndOnBesideIt) {
    // Level 255 is the deepest the walk visits (256 below the root); deeper ones are left out.
    const int deepest = kMaxBookmarkDepth - 1;
    const struct {
        int levels;
        std::map<int, std::pair<std::string, int>> titled;
        int afterPage;  // the page of the top-level bookmark after the chain
        Outputs expected;
    } cases[] = {
        {150, {{149, {"Deep", 1}}}, 2, {{"Deep", Pages(1, 1)}, {"After", Pages(2, 3)}}},
        {300,
         {{deepest, {"Deepest", 1}}, {deepest + 1, {"TooDeep", 2}}},
         3,
         {{"Deepest", Pages(1, 2)}, {"After", Pages(3, 3)}}},
    };
    for (const auto& c : cases) {
        const std::string name = "deep" + std::to_string(c.levels) + ".pdf";
        AVDoc view = OpenOutlined(4, {TitledChain(c.levels, c.titled), Mark("After", c.afterPage)},
                                  OutlineDamage::None, name);
        SplitAfresh(e_bookmarks);
        EXPECT_TRUE(PromptTexts().empty()) << name;
        EXPECT_EQ(ReadOutputs(), c.expected) << name;
        AVDocClose(view, true);
    }
}

TEST(BookmarkTitle, ReAssembly) {
    const struct {
        std::string buffer;  // the title buffer as the host left it
        int answered;        // the length the host answered
        std::string expected;
    } cases[] = {
        {"Chapter", 7, "Chapter"},
        {std::string("\xFE\xFF\0A\0B", 6), 6, "AB"},  // UTF-16BE with its mark
        {std::string("\xFF\xFE"
                     "A\0B\0",
                     6),
         6, "AB"},                          // UTF-16LE with its mark
        {std::string("A\0B", 3), 3, "AB"},  // text before the NUL is kept
        {std::string("Part\0\0 2", 8), 8, "Part 2"},
        {std::string("\0\0", 2), 2, ""},
        {"Chapter", 3, ""},  // shorter than the text
        {"Chapter", -1, ""},
        {std::string("A\0B", 3), 1000, "AB"},  // no further than the buffer
    };
    for (const auto& c : cases) {
        std::string buffer = c.buffer;
        buffer.resize(255, '\0');
        EXPECT_EQ(AssembleBookmarkTitle(buffer, c.answered), c.expected)
            << testing::PrintToString(c.buffer) << " " << c.answered;
    }
}

TEST(PageExtractMode, ExactNamesOnly) {
    CMainDlg dlg;
    for (std::size_t mode = 0; mode < kPageExtractModeNames.size(); ++mode) {
        dlg.PAGEEXTRACT = kPageExtractModeNames[mode];
        EXPECT_EQ(GetAquireType(dlg), static_cast<int>(mode));
    }
    for (const char* text : {"bookmarks", "Bookmarks ", "", "Bookmarks Level 3"}) {
        dlg.PAGEEXTRACT = text;
        EXPECT_EQ(GetAquireType(dlg), e_from_to_next) << text;
    }
}

// ---- the walk's bounds, on a stand-in outline served through the PDModel table ----

// Bookmark handles are numbers: 1 is the root; `child` and `next` give the handle that follows.
struct StandInOutline {
    PDBookmark (*child)(std::uintptr_t id);
    PDBookmark (*next)(std::uintptr_t id);
};
StandInOutline g_outline;
long g_visits = 0;

std::uintptr_t Id(PDBookmark bookmark) { return reinterpret_cast<std::uintptr_t>(bookmark); }
PDBookmark Handle(std::uintptr_t id) { return reinterpret_cast<PDBookmark>(id); }

class BookmarkWalkBoundsTest : public qbtest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        ResetGlobalStores();
        ResetRunStateForProcessFile();
        g_visits = 0;
        table_ = *reinterpret_cast<const PDModelHFT*>(acro::import::Table(kPDModelHFTName));
        table_.PDDocGetBookmarkRoot = [](PDDoc) { return Handle(1); };
        table_.PDBookmarkIsValid = [](PDBookmark b) -> ASBool { return b != nullptr; };
        table_.PDBookmarkHasChildren = [](PDBookmark b) -> ASBool {
            return g_outline.child(Id(b)) != nullptr;
        };
        table_.PDBookmarkGetFirstChild = [](PDBookmark b) { return g_outline.child(Id(b)); };
        table_.PDBookmarkGetNext = [](PDBookmark b) { return g_outline.next(Id(b)); };
        table_.PDBookmarkGetIndent = [](PDBookmark) -> ASInt32 { return 0; };
        table_.PDBookmarkGetTitle = [](PDBookmark, char* buffer, ASInt32) -> ASInt32 {
            ++g_visits;
            std::strcpy(buffer, "T");
            return 1;
        };
        table_.PDBookmarkGetAction = [](PDBookmark) -> PDAction { return nullptr; };
        acro::import::SetTable(kPDModelHFTName, &table_.header, 0x50000);
        dlg.PAGEEXTRACT = kPageExtractModeNames[e_bookmarks];
    }

    bool Walk() { return WalkBookmarks(dlg, Handle(1), nullptr); }

    PDModelHFT table_;
    CMainDlg dlg;
};

// A handle beside everything else: the root's second child.
constexpr std::uintptr_t kBeside = std::uintptr_t(1) << 30;

TEST_F(BookmarkWalkBoundsTest, ADeepChainIsWalkedUpToTheDepthBoundAndTheWalkGoesOnBesideIt) {
    static int chainLength = 0;
    g_outline = {[](std::uintptr_t id) {
                     return id < std::uintptr_t(chainLength) ? Handle(id + 1) : nullptr;
                 },
                 [](std::uintptr_t id) { return id == 2 ? Handle(kBeside) : nullptr; }};
    chainLength = kMaxBookmarkDepth + 1;  // the root and kMaxBookmarkDepth levels below it
    EXPECT_TRUE(Walk());
    EXPECT_EQ(g_visits, kMaxBookmarkDepth + 2);

    g_visits = 0;
    chainLength = 100000;
    EXPECT_TRUE(Walk());
    EXPECT_EQ(g_visits, kMaxBookmarkDepth + 2);
}

TEST_F(BookmarkWalkBoundsTest, ASiblingCycleEndsOnlyItsChain) {
    // 2's children 3, 4, 5 lead back to 3; 2's sibling is still visited.
    g_outline = {[](std::uintptr_t id) {
                     return id == 1 ? Handle(2) : id == 2 ? Handle(3) : nullptr;
                 },
                 [](std::uintptr_t id) {
                     return id == 2         ? Handle(kBeside)
                            : id == kBeside ? nullptr
                                            : Handle(id == 5 ? 3 : id + 1);
                 }};
    EXPECT_TRUE(Walk());
    EXPECT_EQ(g_visits, 6);
}

TEST_F(BookmarkWalkBoundsTest, AChildCycleEndsOnlyThatVisit) {
    // 3's first child is its parent 2; 2's sibling is still visited.
    g_outline = {
        [](std::uintptr_t id) {
            return id == 1 ? Handle(2) : id == 2 ? Handle(3) : id == 3 ? Handle(2) : nullptr;
        },
        [](std::uintptr_t id) { return id == 2 ? Handle(kBeside) : nullptr; }};
    EXPECT_TRUE(Walk());
    EXPECT_EQ(g_visits, 4);
}

TEST_F(BookmarkWalkBoundsTest, SiblingsWithoutEndStopAtTheVisitBound) {
    g_outline = {[](std::uintptr_t id) { return id == 1 ? Handle(2) : nullptr; },
                 [](std::uintptr_t id) { return Handle(id + 1); }};
    EXPECT_FALSE(Walk());
    EXPECT_EQ(g_visits, kMaxBookmarkVisits);
}

TEST_F(BookmarkWalkBoundsTest, TheSplitAlertsWhenTheWalkStopsAndStillClosesTheOpenRange) {
    g_outline = {[](std::uintptr_t id) { return id == 1 ? Handle(2) : nullptr; },
                 [](std::uintptr_t id) { return Handle(id + 1); }};
    qbfixtures::FixtureDocument fixture;
    for (int page = 0; page < 3; ++page) fixture.pages.push_back(qbtest::PageWithLines({"p"}));
    dlg.FILENAME = WritePdf("any.pdf", fixture).c_str();
    dlg.OUTPUTDIR = scratch_.path().c_str();
    dlg.PREFIXFILENAME = "";
    std::strcpy(g_szFilenameMode, kFilenameModeNames[e_name_bookmark]);
    ASSERT_NE(OpenView(dlg.FILENAME.GetString()), nullptr);
    CopyToBuffer(g_szBuf, "Open");
    lStartPage = 1;
    SplitByBookmarks(dlg);
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{kBadBookmarksAlert});
    EXPECT_EQ(lEndPage, 2);
    EXPECT_TRUE(std::filesystem::exists(scratch_ / "Open.pdf"));
}

}  // namespace
