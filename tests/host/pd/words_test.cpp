// Words of a page: texts, reading order, positions in default user space on plain, rotated and
// cropped pages, and the pages that have no words.
#include <gtest/gtest.h>

#include "fixture_files.h"

namespace {

using qbfixtures::Box;
using qbfixtures::FixtureDocument;
using qbfixtures::Font;
using qbfixtures::Page;
using qbfixtures::Text;
using qbhost::pd::Word;

// A page whose words stand apart, in several fonts and sizes.
std::vector<Text> spreadWords() {
    // Four words at distinct positions, sizes and fonts. Charlie sits at fractional coordinates,
    // and the e-mail address must stay one word.
    return {{"Alpha", 72, 700, 12, Font::Helvetica},
            {"Bravo", 300, 650, 18, Font::HelveticaBold},
            {"Charlie", 120.5, 400.25, 10, Font::TimesRoman},
            {"delta@example.com", 200, 120, 9, Font::Courier}};
}

// One rendering of the page: name labels the instance, rotate is the page's /Rotate and crop its
// optional CropBox.
struct PageCase {
    const char* name;
    int rotate;
    std::optional<Box> crop;
};

// Lets gtest print a case by its name in failure messages instead of as raw bytes.
void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }

class WordPositions : public testing::TestWithParam<PageCase> {};

// Each word's quad starts at the text origin the generator placed, is one font size high, and
// does not move with /Rotate or with the CropBox's position. (The reading order follows the page
// as displayed, so words are matched by their text.)
TEST_P(WordPositions, QuadsStandWhereTheTextWasPlaced) {
    qbtest::ScratchDir dir;
    const PageCase& c = GetParam();
    FixtureDocument fixture;
    fixture.pages.push_back(Page{612, 792, c.rotate, c.crop, spreadWords()});
    auto document = qbtest::openFixture(dir, "page.pdf", fixture);
    ASSERT_TRUE(document);

    auto words = document->words(0);
    ASSERT_TRUE(words) << words.error().message;
    ASSERT_EQ(words->size(), 4u);
    // offset numbers the words 0, 1, 2 … in the order words() returns them.
    for (size_t i = 0; i < words->size(); ++i) EXPECT_EQ((*words)[i].offset, i);
    for (const Text& placed : fixture.pages[0].texts) {
        SCOPED_TRACE(placed.text);
        auto found = std::find_if(words->begin(), words->end(),
                                  [&](const Word& w) { return w.text == placed.text; });
        ASSERT_NE(found, words->end());
        const Word& word = *found;
        ASSERT_EQ(word.quads.size(), 1u);
        const auto& quad = word.quads[0];
        EXPECT_NEAR(quad.bottomLeft.h, placed.x, 1e-3);
        EXPECT_NEAR(quad.bottomLeft.v, placed.y, 1e-3);
        EXPECT_NEAR(quad.topLeft.h, placed.x, 1e-3);
        EXPECT_NEAR(quad.topLeft.v, placed.y + placed.size, 1e-3);
        EXPECT_NEAR(quad.bottomRight.v, placed.y, 1e-3);
        // The right edge lies more than one font size past the origin because each word spans
        // several glyphs; the top-right corner shares that edge.
        EXPECT_GT(quad.bottomRight.h, placed.x + placed.size);  // several glyphs wide
        EXPECT_EQ(quad.topRight.h, quad.bottomRight.h);
    }
}

// The crop box 40,100 to 560,740 holds all four placed words (the lowest is at y 120), so every
// case still has four words. The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Pages, WordPositions,
    testing::Values(PageCase{"plain", 0, std::nullopt}, PageCase{"rotated90", 90, std::nullopt},
                    PageCase{"rotated180", 180, std::nullopt},
                    PageCase{"rotated270", 270, std::nullopt},
                    PageCase{"cropped", 0, Box{40, 100, 560, 740}},
                    PageCase{"cropped_rotated90", 90, Box{40, 100, 560, 740}},
                    PageCase{"cropped_rotated270", 270, Box{40, 100, 560, 740}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Words, ComeInReadingOrderWithTheirLatinText) {
    qbtest::ScratchDir dir;
    FixtureDocument fixture;
    // Written bottom line first: the reading order is still top to bottom, left to right.
    fixture.pages.push_back(
        Page{612,
             792,
             0,
             std::nullopt,
             {{"third line", 72, 600}, {"Café Über", 72, 700}, {"second", 72, 650}}});
    auto document = qbtest::openFixture(dir, "order.pdf", fixture);
    ASSERT_TRUE(document);
    // The words were written bottom line first, but they are read from the top down.
    EXPECT_EQ(qbtest::pageText(*document, 0), "Café Über second third line");
}

TEST(Words, OutsideTheCropBoxAreNotOffered) {
    qbtest::ScratchDir dir;
    FixtureDocument fixture;
    fixture.pages.push_back(
        Page{612, 792, 0, Box{100, 100, 500, 700}, {{"inside", 200, 400}, {"outside", 20, 750}}});
    auto document = qbtest::openFixture(dir, "crop.pdf", fixture);
    ASSERT_TRUE(document);
    EXPECT_EQ(qbtest::pageText(*document, 0), "inside");
    auto info = document->page(0);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->cropBox, (qbhost::pd::Rect{100, 100, 500, 700}));
    EXPECT_EQ(info->mediaBox, (qbhost::pd::Rect{0, 0, 612, 792}));
}

TEST(Words, PagesTheDocumentLacksHaveNone) {
    qbtest::ScratchDir dir;
    FixtureDocument fixture;
    fixture.pages.push_back(qbtest::pageWithLines({"only page"}));
    auto document = qbtest::openFixture(dir, "one.pdf", fixture);
    ASSERT_TRUE(document);
    // Pages past the end and a negative index give an empty word list, not an error, while page(1)
    // fails with NoSuchPage.
    for (int index : {1, 7, -1}) {
        auto words = document->words(index);
        ASSERT_TRUE(words) << index;
        EXPECT_TRUE(words->empty()) << index;
    }
    EXPECT_FALSE(document->page(1).ok());
    EXPECT_EQ(document->page(1).error().kind, qbhost::pd::ErrorKind::NoSuchPage);
}

TEST(Words, OfADocumentBuiltInMemoryFollowItsPages) {
    qbtest::ScratchDir dir;
    FixtureDocument fixture;
    fixture.pages = {qbtest::pageWithLines({"first"}), qbtest::pageWithLines({"second"})};
    auto source = qbtest::openFixture(dir, "two.pdf", fixture);
    ASSERT_TRUE(source);
    auto built = qbhost::pd::Document::create();
    // A created document is read straight from memory without a save. Inserting source page 0
    // before it then moves "second" to index 1.
    ASSERT_TRUE(built->insertPages(qbhost::pd::InsertPosition::AfterLast, source, 1, 1, false));
    EXPECT_EQ(qbtest::pageText(*built, 0), "second");
    ASSERT_TRUE(built->insertPages(qbhost::pd::InsertPosition::BeforeFirst, source, 0, 1, false));
    EXPECT_EQ(qbtest::pageText(*built, 0), "first");
    EXPECT_EQ(qbtest::pageText(*built, 1), "second");
}

TEST(Words, RotationIsNormalised) {
    qbtest::ScratchDir dir;
    FixtureDocument fixture;
    for (int rotate : {0, 90, -90, 450, 45}) {
        fixture.pages.push_back(Page{612, 792, rotate, std::nullopt, {{"x", 72, 72}}});
    }
    auto document = qbtest::openFixture(dir, "rot.pdf", fixture);
    ASSERT_TRUE(document);
    // -90 becomes 270 and 450 becomes 90; 45, which is not a multiple of 90, reads as 0.
    const int expected[] = {0, 90, 270, 90, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(document->page(i)->rotation, expected[i]) << i;
}

}  // namespace
