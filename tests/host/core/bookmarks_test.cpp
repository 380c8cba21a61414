// Bookmarks through the PDModel table: the walk a plug-in makes (validity, titles, nesting
// levels, actions, destinations resolved to pages) on a nested tree with every destination form,
// and the host errors of broken trees and destinations.
#include <gmock/gmock.h>

#include "host_fixture.h"

namespace qbtest {
namespace {

using ::testing::HasSubstr;

using qbfixtures::Bookmark;
using qbfixtures::Destination;

// One line per bookmark: "<level> <title> -> <page>", or "-> no action", "-> error: <text>".
void Walk(PDDoc doc, PDBookmark bookmark, std::vector<std::string>& lines) {
    // The buffer is zeroed and the title is rebuilt from the returned length, not by scanning for
    // a NUL. The next test shows that length counts the bytes written without the terminator, so a
    // title longer than 254 bytes is cut rather than overrun.
    char title[255] = {};
    ASInt32 length = PDBookmarkGetTitle(bookmark, title, sizeof title);
    // The root comes back with indent -1 and an empty title, so its line holds two spaces: "-1  ->
    // no action".
    std::string line = std::to_string(PDBookmarkGetIndent(bookmark)) + " " +
                       std::string(title, static_cast<std::size_t>(length)) + " -> ";
    // The host frame catches an error raised while resolving a destination. It turns that error
    // into an "error:" line, and the walk still goes on to the bookmark's children and siblings.
    DURING
    PDAction action = PDBookmarkGetAction(bookmark);
    if (!PDActionIsValid(action)) {
        line += "no action";
    } else {
        // The page starts at -1, so a destination whose page is never written still gives a
        // visible line rather than garbage.
        ASInt32 page = -1;
        // Named destinations, found either in Dests or in the name tree, are resolved against the
        // document first. Only the page is asked for, and the remaining out-pointers are null.
        PDViewDestGetAttr(PDViewDestResolve(PDActionGetDest(action), doc), &page, nullptr, nullptr,
                          nullptr);
        line += std::to_string(page);
    }
    HANDLER
    char text[255];
    // ERRORCODE is the code caught by this frame. Its text is what the Lost bookmark's line is
    // checked for: the call name and the file path.
    line += std::string("error: ") + ASGetErrorString(ERRORCODE, text, sizeof text);
    END_HANDLER
    lines.push_back(line);
    // The parent's line comes before its children, which gives pre-order: root, Intro, Chapter,
    // Named, Tree, Action, Über, Web, Nothing, Lost.
    if (!PDBookmarkHasChildren(bookmark)) return;
    for (PDBookmark child = PDBookmarkGetFirstChild(bookmark); PDBookmarkIsValid(child);
         child = PDBookmarkGetNext(child)) {
        Walk(doc, child, lines);
    }
}

// Opens a generated document with a chosen outline and keeps its path, so error texts can be
// checked for the file name.
class BookmarksTest : public HostTest {
  protected:
    // Every document has four pages, p0 to p3, so destination pages 0 to 3 all exist. `damage`
    // corrupts the written outline, and the document is returned through the view it opened in.
    PDDoc OpenWith(std::vector<Bookmark> bookmarks,
                   qbfixtures::OutlineDamage damage = qbfixtures::OutlineDamage::None) {
        qbfixtures::FixtureDocument fixture;
        for (int n = 0; n < 4; ++n)
            fixture.pages.push_back(PageWithLines({"p" + std::to_string(n)}));
        fixture.bookmarks = std::move(bookmarks);
        fixture.damage = damage;
        path_ = WritePdf("marks.pdf", fixture);
        return AVDocGetPDDoc(OpenView(path_));
    }
    std::string path_;
};

TEST_F(BookmarksTest, WalkGivesLevelsTitlesAndDestinationPages) {
    Bookmark chapter{"Chapter", false, 1, Destination::FitArray, {}};
    chapter.children = {Bookmark{"Named", false, 2, Destination::NamedInDests, {}},
                        Bookmark{"Tree", false, 3, Destination::NamedInNameTree, {}},
                        Bookmark{"Action", false, 2, Destination::GoToAction, {}}};
    PDDoc doc = OpenWith({Bookmark{"Intro", false, 0, Destination::XyzArray, {}}, chapter,
                          Bookmark{"Über", true, 3, Destination::GoToNamedAction, {}},
                          Bookmark{"Web", false, 0, Destination::UriAction, {}},
                          Bookmark{"Nothing", false, 0, Destination::None, {}},
                          Bookmark{"Lost", false, 0, Destination::UndefinedName, {}}});
    std::vector<std::string> lines;
    Walk(doc, PDDocGetBookmarkRoot(doc), lines);
    // Ten lines: the root, six top-level bookmarks and Chapter's three children.
    ASSERT_EQ(lines.size(), 10u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "-1  -> no action") << "the root";
    EXPECT_EQ(lines[1], "0 Intro -> 0");
    EXPECT_EQ(lines[2], "0 Chapter -> 1");
    EXPECT_EQ(lines[3], "1 Named -> 2");
    EXPECT_EQ(lines[4], "1 Tree -> 3");
    EXPECT_EQ(lines[5], "1 Action -> 2");
    // The literal is split because \x takes every hex digit that follows it. Written as one
    // string, "\xC3\x9Cber" would swallow the "be" into the escape.
    EXPECT_EQ(lines[6],
              "0 \xC3\x9C"
              "ber -> 3")
        << "a UTF-16 title arrives as UTF-8";
    EXPECT_EQ(lines[7], "0 Web -> no action");
    EXPECT_EQ(lines[8], "0 Nothing -> no action");
    // Lost names a destination that does not exist, so the resolve raises, and its text names both
    // the call and the document's file.
    EXPECT_THAT(lines[9], HasSubstr("0 Lost -> error: PDViewDestResolve: "));
    EXPECT_THAT(lines[9], HasSubstr(path_));
}

TEST_F(BookmarksTest, TitleLengthNeverExceedsTheBytesWritten) {
    PDDoc doc =
        OpenWith({Bookmark{"A rather long bookmark title", false, 0, Destination::XyzArray, {}}});
    PDBookmark first = PDBookmarkGetFirstChild(PDDocGetBookmarkRoot(doc));
    char small[8];
    // An 8-byte buffer takes 7 characters plus the NUL, and 7 is returned.
    EXPECT_EQ(PDBookmarkGetTitle(first, small, sizeof small), 7);
    EXPECT_STREQ(small, "A rathe");
    char text[4] = {'x', 'x', 'x', 'x'};
    // Only 3 bytes are translated, so the fourth 'x' stays, which shows the copy stops at the
    // count given.
    PDXlateToHost(small, text, 3);
    EXPECT_EQ(std::string(text, 4), "A rx") << "host text passes unchanged";
    // The only top-level bookmark has no next sibling, and a null bookmark is reported invalid.
    EXPECT_EQ(PDBookmarkGetNext(first), nullptr);
    EXPECT_FALSE(PDBookmarkIsValid(nullptr));
}

// The tree is walked by hand, one step at a time, so a loop that was not cut would show up as a
// wrong answer rather than an endless recursion in Walk.
TEST_F(BookmarksTest, ALoopingTreeGivesTheBookmarksBeforeTheLoop) {
    for (auto damage :
         {qbfixtures::OutlineDamage::SiblingLoop, qbfixtures::OutlineDamage::ChildLoop}) {
        // The damage kind is printed as a number so a failure shows which pass it came from.
        SCOPED_TRACE(static_cast<int>(damage));
        Bookmark parent{"P", false, 0, Destination::XyzArray, {}};
        parent.children = {Bookmark{"C", false, 1, Destination::XyzArray, {}}};
        PDDoc doc = OpenWith({parent, Bookmark{"Q", false, 2, Destination::XyzArray, {}}}, damage);
        PDBookmark root = PDDocGetBookmarkRoot(doc);
        PDBookmark p = PDBookmarkGetFirstChild(root);
        PDBookmark c = PDBookmarkGetFirstChild(p);
        PDBookmark q = PDBookmarkGetNext(p);
        // The buffer is reused for Q. GetTitle writes its own NUL, so "Q" is not followed by
        // leftover bytes.
        char text[8] = {};
        PDBookmarkGetTitle(c, text, sizeof text);
        EXPECT_STREQ(text, "C");
        EXPECT_FALSE(PDBookmarkHasChildren(c)) << "the loop back to P is left out";
        PDBookmarkGetTitle(q, text, sizeof text);
        EXPECT_STREQ(text, "Q");
        EXPECT_EQ(PDBookmarkGetNext(q), nullptr) << "the loop back to P is left out";
        // The view is closed before the next pass writes marks.pdf again and opens a new view.
        AVDocClose(AVAppGetActiveDoc(), 0);
    }
}

}  // namespace
}  // namespace qbtest
