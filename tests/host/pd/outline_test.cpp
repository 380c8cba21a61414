// The bookmark tree: nesting levels, titles in both encodings, every destination form, and
// broken outlines (loops, excess depth) that give what can be read of them instead of hanging.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture_files.h"

namespace {

using qbfixtures::Bookmark;
using qbfixtures::Destination;
using qbfixtures::FixtureDocument;
using qbfixtures::OutlineDamage;
using qbhost::pd::ErrorKind;
using qbhost::pd::OutlineAction;
using qbhost::pd::OutlineItem;

// Builds a fixture of count pages, each carrying the single line "page i", so a bookmark's
// destination can be told apart by page index; bookmarks are added by each test.
FixtureDocument pages(int count) {
    FixtureDocument fixture;
    for (int i = 0; i < count; ++i)
        fixture.pages.push_back(qbtest::pageWithLines({"page " + std::to_string(i)}));
    return fixture;
}

// Returns the outline root, or null when opening the fixture fails or outline() reports an error.
// In the second case it records a non-fatal failure with the error's message. Callers then stop on
// ASSERT_TRUE(root).
std::shared_ptr<const OutlineItem> outlineOf(const qbtest::ScratchDir& dir,
                                             const FixtureDocument& fixture) {
    auto document = qbtest::openFixture(dir, "outline.pdf", fixture);
    if (!document) return nullptr;
    auto outline = document->outline();
    if (!outline) {
        ADD_FAILURE() << outline.error().message;
        return nullptr;
    }
    return outline.value();
}

TEST(Outline, DestinationFormsLeadToTheirPages) {
    struct Case {
        Destination form;
        int page;
    };
    // Each form points at a different page from 0 to 5, so a form that resolved to the wrong page
    // cannot match by chance; pages(6) makes indices 0 to 5 exist.
    const Case cases[] = {{Destination::XyzArray, 3},     {Destination::FitArray, 1},
                          {Destination::NamedInDests, 2}, {Destination::NamedInNameTree, 4},
                          {Destination::GoToAction, 5},   {Destination::GoToNamedAction, 0}};
    FixtureDocument fixture = pages(6);
    for (const Case& c : cases)
        fixture.bookmarks.push_back({"b" + std::to_string(c.page), false, c.page, c.form, {}});
    qbtest::ScratchDir dir;
    auto root = outlineOf(dir, fixture);
    ASSERT_TRUE(root);
    // Children come back in the order the bookmarks were written, which is what lets index i be
    // paired with cases[i].
    ASSERT_EQ(root->children.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const OutlineItem& item = root->children[i];
        SCOPED_TRACE(item.title);
        EXPECT_EQ(item.action, OutlineAction::GoTo);
        // destinationPage holds either a page index or an error; when it has no page, the streamed
        // message says why.
        ASSERT_TRUE(item.destinationPage) << item.destinationPage.error().message;
        EXPECT_EQ(item.destinationPage.value(), cases[i].page);
    }
}

TEST(Outline, BadDestinationsAreErrorsOfTheirBookmarkOnly) {
    FixtureDocument fixture = pages(2);
    // One broken destination of each kind, then a good one. "missing page" points at page 9 of a
    // two-page document. A fault in one bookmark must leave the others present and the last one
    // resolvable.
    fixture.bookmarks = {{"undefined", false, 0, Destination::UndefinedName, {}},
                         {"missing page", false, 9, Destination::XyzArray, {}},
                         {"web link", false, 0, Destination::UriAction, {}},
                         {"no action", false, 0, Destination::None, {}},
                         {"good", false, 1, Destination::FitArray, {}}};
    qbtest::ScratchDir dir;
    auto root = outlineOf(dir, fixture);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->children.size(), 5u);
    const auto& kids = root->children;
    // An undefined name still counts as a GoTo action. Only its page is an error, of kind
    // BadDestination, and the message quotes the name.
    EXPECT_EQ(kids[0].action, OutlineAction::GoTo);
    ASSERT_FALSE(kids[0].destinationPage);
    EXPECT_EQ(kids[0].destinationPage.error().kind, ErrorKind::BadDestination);
    EXPECT_NE(kids[0].destinationPage.error().message.find("'undefined'"), std::string::npos);
    EXPECT_EQ(kids[1].action, OutlineAction::GoTo);
    ASSERT_FALSE(kids[1].destinationPage);
    EXPECT_NE(kids[1].destinationPage.error().message.find("not a page"), std::string::npos);
    // A URI action is classed as Other and a bookmark with no action as None; neither has a page.
    EXPECT_EQ(kids[2].action, OutlineAction::Other);
    EXPECT_FALSE(kids[2].destinationPage);
    EXPECT_EQ(kids[3].action, OutlineAction::None);
    EXPECT_FALSE(kids[3].destinationPage);
    // The good bookmark still resolves to page 1 after the four faulty siblings before it.
    EXPECT_EQ(kids[4].destinationPage.value(), 1);
}

TEST(Outline, NestingLevelsAndTitlesInBothEncodings) {
    FixtureDocument fixture = pages(3);
    // Three levels under "Chapter 1": non-ASCII Latin and Greek titles, and a title with an
    // embedded NUL. The NUL title is built with an explicit length of 3 so the std::string keeps
    // the bytes after it.
    fixture.bookmarks = {{"Chapter 1",
                          false,
                          0,
                          Destination::XyzArray,
                          {{"Café", false, 1, Destination::XyzArray, {}},
                           {"Über Ελληνικά",
                            true,
                            2,
                            Destination::XyzArray,
                            {{"ASCII in UTF-16", true, 2, Destination::FitArray, {}},
                             {std::string("A\0B", 3), true, 2, Destination::FitArray, {}}}}}},
                         {"Chapter 2", false, 2, Destination::FitArray, {}}};
    qbtest::ScratchDir dir;
    auto root = outlineOf(dir, fixture);
    ASSERT_TRUE(root);
    // The root is an item of its own with level -1 and no action. Top-level bookmarks are level 0,
    // so an item's level is its nesting depth counted from 0.
    EXPECT_EQ(root->level, -1);
    EXPECT_EQ(root->action, OutlineAction::None);
    ASSERT_EQ(root->children.size(), 2u);
    const OutlineItem& chapter = root->children[0];
    EXPECT_EQ(chapter.title, "Chapter 1");
    EXPECT_EQ(chapter.level, 0);
    ASSERT_EQ(chapter.children.size(), 2u);
    EXPECT_EQ(chapter.children[0].title, "Café");
    EXPECT_EQ(chapter.children[0].level, 1);
    EXPECT_EQ(chapter.children[1].title, "Über Ελληνικά");
    ASSERT_EQ(chapter.children[1].children.size(), 2u);
    EXPECT_EQ(chapter.children[1].children[0].title, "ASCII in UTF-16");
    EXPECT_EQ(chapter.children[1].children[0].level, 2);
    EXPECT_EQ(chapter.children[1].children[1].title, std::string("A\0B", 3));  // NUL kept
    EXPECT_EQ(root->children[1].title, "Chapter 2");
    EXPECT_EQ(root->children[1].level, 0);
}

// With no bookmarks, outline() still succeeds and gives a root with no children rather than an
// error or null.
TEST(Outline, ADocumentWithoutBookmarksHasABareRoot) {
    qbtest::ScratchDir dir;
    auto root = outlineOf(dir, pages(1));
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->children.empty());
    EXPECT_EQ(root->level, -1);
}

// The titles of a tree, children in brackets: "one[child] two".
std::string Shape(const OutlineItem& item) {
    // A space goes only between siblings, and brackets only around a child that has children, so
    // leaves print as bare titles.
    std::string shape;
    for (const OutlineItem& child : item.children) {
        if (!shape.empty()) shape += ' ';
        shape += child.title;
        if (!child.children.empty()) shape += "[" + Shape(child) + "]";
    }
    return shape;
}

TEST(Outline, ALoopEndsOnlyItsOwnChain) {
    // The sibling loop leads from "two" back to "one"; the child loop from "child" back to its
    // parent "one": each chain ends there, and everything read before it and beside it stays.
    for (OutlineDamage damage : {OutlineDamage::SiblingLoop, OutlineDamage::ChildLoop}) {
        // Each damage kind gets a fresh fixture and scratch directory, so the two runs share no
        // file.
        FixtureDocument fixture = pages(2);
        fixture.bookmarks = {{"one",
                              false,
                              0,
                              Destination::FitArray,
                              {{"child", false, 1, Destination::FitArray, {}}}},
                             {"two", false, 1, Destination::FitArray, {}}};
        fixture.damage = damage;
        qbtest::ScratchDir dir;
        auto document = qbtest::openFixture(dir, "loop.pdf", fixture);
        ASSERT_TRUE(document);
        auto outline = document->outline();
        ASSERT_TRUE(outline) << outline.error().message;
        // Both damage kinds must give the same shape as the undamaged tree: the looping link is
        // dropped without repeating an item or hanging. The cast prints which damage failed.
        EXPECT_EQ(Shape(**outline), "one[child] two") << static_cast<int>(damage);
        // "two" still resolves to page 1 even though its own sibling link is the one that loops.
        EXPECT_EQ((*outline)->children[1].destinationPage.value(), 1);
    }
}

TEST(Outline, DepthIsReadUpToTheBound) {
    using qbhost::pd::kMaxOutlineDepth;
    // Deeper than the bound, the levels up to it are read and the deeper ones left out; the
    // sibling after the deep chain is still read.
    for (int depth : {150, kMaxOutlineDepth, kMaxOutlineDepth + 1}) {
        FixtureDocument fixture = pages(1);
        // The deep chain is the first top-level bookmark and "after" is the second, so a cut in
        // the chain must not stop the reading of what follows it.
        fixture.bookmarks = {qbfixtures::nestedChain(depth),
                             {"after", false, 0, Destination::FitArray, {}}};
        qbtest::ScratchDir dir;
        auto document = qbtest::openFixture(dir, "deep.pdf", fixture);
        ASSERT_TRUE(document);
        auto outline = document->outline();
        ASSERT_TRUE(outline) << outline.error().message;
        // There are two top-level children even for depth kMaxOutlineDepth + 1: the excess levels
        // are dropped, not the whole chain.
        ASSERT_EQ((*outline)->children.size(), 2u);
        EXPECT_EQ((*outline)->children[1].title, "after");
        // Follows first children down from the root and counts each step. A chain of depth d
        // therefore counts d levels, or kMaxOutlineDepth once d exceeds it.
        const OutlineItem* item = outline.value().get();
        int levels = 0;
        while (!item->children.empty()) {
            item = &item->children[0];
            ++levels;
        }
        EXPECT_EQ(levels, std::min(depth, kMaxOutlineDepth));
        // The root is level -1 and each step adds one, so the deepest item reached has level
        // levels - 1. With 3 levels, for example, the last item is level 2.
        EXPECT_EQ(item->level, levels - 1);
    }
}

}  // namespace
