// Page copy: ranges before and after, ranges running past the end, bookmarks brought along,
// pages that keep their rotation and CropBox, and copies that outside tools read as the source.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "fixture_files.h"

namespace {

using qbfixtures::Bookmark;
using qbfixtures::Destination;
using qbfixtures::FixtureDocument;
using qbhost::pd::Document;
using qbhost::pd::ErrorKind;
using qbhost::pd::InsertPosition;
using qbhost::pd::kAllPages;

// Each page has two lines, "<prefix>i" and "body of <prefix>i". The first word identifies the
// source page, and the full text shows that the body came along.
FixtureDocument numberedPages(int count, const std::string& prefix = "page") {
    FixtureDocument fixture;
    for (int i = 0; i < count; ++i) {
        fixture.pages.push_back(qbtest::pageWithLines(
            {prefix + std::to_string(i), "body of " + prefix + std::to_string(i)}));
    }
    return fixture;
}

// Gives the first word of each page, or "" when words() fails or the page has none. Such a page
// still takes its slot, so positions stay aligned with page indices.
std::vector<std::string> firstWords(Document& document) {
    std::vector<std::string> out;
    for (int i = 0; i < document.pageCount(); ++i) {
        auto words = document.words(i);
        out.push_back(words && !words->empty() ? (*words)[0].text : "");
    }
    return out;
}

// Saves document to path and reopens it, failing the test when either step fails.
std::shared_ptr<Document> saveAndReopen(Document& document, const std::string& path) {
    auto saved = document.save(path);
    if (!saved) {
        ADD_FAILURE() << saved.error().message;
        return nullptr;
    }
    return qbtest::openOrFail(path);
}

TEST(PageCopy, RangesGoBeforeTheFirstOrAfterTheLastPage) {
    qbtest::ScratchDir dir;
    auto source = qbtest::openFixture(dir, "src.pdf", numberedPages(6));
    ASSERT_TRUE(source);
    auto copy = Document::create();
    // The insertPages arguments are position, source, first page index, page count and whether to
    // bring bookmarks. BeforeFirst into a non-empty copy shifts the pages already there.
    ASSERT_TRUE(copy->insertPages(InsertPosition::BeforeFirst, source, 2, 2, false));  // 2 3
    ASSERT_TRUE(copy->insertPages(InsertPosition::AfterLast, source, 5, 1, false));    // 2 3 5
    ASSERT_TRUE(copy->insertPages(InsertPosition::BeforeFirst, source, 0, 1, false));  // 0 2 3 5
    auto reopened = saveAndReopen(*copy, dir / "out.pdf");
    ASSERT_TRUE(reopened);
    EXPECT_EQ(firstWords(*reopened),
              (std::vector<std::string>{"page0", "page2", "page3", "page5"}));
    // The whole text of page 1 shows that the second line of source page 2 came along, not only
    // the word compared above.
    EXPECT_EQ(qbtest::pageText(*reopened, 1), "page2 body of page2");
}

TEST(PageCopy, TakesThePagesOfTheRangeThatExist) {
    qbtest::ScratchDir dir;
    auto source = qbtest::openFixture(dir, "src.pdf", numberedPages(4));
    ASSERT_TRUE(source);
    struct Case {
        int first, count;
        std::vector<std::string> expected;
    };
    // Ranges are clipped to the pages that exist. {3,5} on four pages gives only page3. kAllPages
    // runs to the last page. {-2,3} covers -2, -1 and 0, of which only 0 exists.
    const Case cases[] = {{3, 5, {"page3"}},
                          {0, kAllPages, {"page0", "page1", "page2", "page3"}},
                          {2, kAllPages, {"page2", "page3"}},
                          {-2, 3, {"page0"}}};
    for (const Case& c : cases) {
        auto copy = Document::create();
        auto inserted =
            copy->insertPages(InsertPosition::AfterLast, source, c.first, c.count, false);
        ASSERT_TRUE(inserted) << inserted.error().message;
        EXPECT_EQ(firstWords(*copy), c.expected) << c.first << "," << c.count;
    }
    // Ranges with no page of the source in them.
    for (auto [first, count] :
         {std::pair{4, 2}, std::pair{9, kAllPages}, std::pair{1, 0}, std::pair{-5, 3}}) {
        // None of these ranges holds an existing page: {4,2} starts past the end, {9,all} too,
        // {1,0} is empty, and {-5,3} covers -5 to -3. Each fails with NoSuchPage and names the
        // source path, and the copy stays empty.
        auto copy = Document::create();
        auto inserted = copy->insertPages(InsertPosition::AfterLast, source, first, count, false);
        ASSERT_FALSE(inserted) << first << "," << count;
        EXPECT_EQ(inserted.error().kind, ErrorKind::NoSuchPage);
        EXPECT_NE(inserted.error().message.find(source->path()), std::string::npos);
        EXPECT_EQ(copy->pageCount(), 0);
    }
}

TEST(PageCopy, AppendsToAnExistingOutputSavedOverItself) {
    qbtest::ScratchDir dir;
    auto source = qbtest::openFixture(dir, "src.pdf", numberedPages(5));
    ASSERT_TRUE(source);
    const std::string out = dir / "out.pdf";
    {
        // This document leaves scope after saving, so nothing still refers to it when out is
        // reopened below.
        auto first = Document::create();
        ASSERT_TRUE(first->insertPages(InsertPosition::BeforeFirst, source, 0, 2, false));
        ASSERT_TRUE(first->save(out));
    }
    // The appending road: open the output, copy all of it into a new document, add the next
    // range after it, close the output, save over it.
    auto next = Document::create();
    {
        // The scope closes this handle on out before saveAndReopen writes over the same path. The
        // copied pages must stay usable in next after the handle is gone.
        auto existing = qbtest::openOrFail(out);
        ASSERT_TRUE(existing);
        ASSERT_TRUE(next->insertPages(InsertPosition::BeforeFirst, existing, 0, kAllPages, false));
    }
    ASSERT_TRUE(next->insertPages(InsertPosition::AfterLast, source, 3, 2, false));
    // Two pages from the first run, then source pages 3 and 4, give page0 page1 page3 page4.
    auto reopened = saveAndReopen(*next, out);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(firstWords(*reopened),
              (std::vector<std::string>{"page0", "page1", "page3", "page4"}));
}

TEST(PageCopy, KeepsRotationAndCropBoxAndOutlivesItsSource) {
    qbtest::ScratchDir dir;
    FixtureDocument fixture;
    // A page is width, height, /Rotate, an optional CropBox and the placed texts (text, x, y).
    // Page 0 is turned and cropped; page 1 is turned and has no CropBox.
    fixture.pages.push_back(
        {612, 792, 90, qbfixtures::Box{20, 30, 500, 700}, {{"turned", 100, 500}}});
    fixture.pages.push_back({400, 300, 180, std::nullopt, {{"upside", 50, 50}}});
    auto copy = Document::create();
    {
        auto source = qbtest::openFixture(dir, "src.pdf", fixture);
        ASSERT_TRUE(source);
        ASSERT_TRUE(copy->insertPages(InsertPosition::AfterLast, source, 0, kAllPages, false));
    }  // the copy holds the source until it is written
    auto reopened = saveAndReopen(*copy, dir / "out.pdf");
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->pageCount(), 2);
    EXPECT_EQ(reopened->page(0)->rotation, 90);
    EXPECT_EQ(reopened->page(0)->cropBox, (qbhost::pd::Rect{20, 30, 500, 700}));
    EXPECT_EQ(reopened->page(1)->rotation, 180);
    // Without a CropBox, the MediaBox is the page size placed at the origin.
    EXPECT_EQ(reopened->page(1)->mediaBox, (qbhost::pd::Rect{0, 0, 400, 300}));
    auto words = reopened->words(0);
    ASSERT_TRUE(words && words->size() == 1);
    // The word stays at the point where its text was placed, in default user space, despite the
    // 90° rotation and the crop.
    EXPECT_NEAR((*words)[0].quads[0].bottomLeft.h, 100, 1e-3);
    EXPECT_NEAR((*words)[0].quads[0].bottomLeft.v, 500, 1e-3);
}

// A document's pages as read before a copy are not the pages after it.
TEST(PageCopy, PagesReadBeforeACopyAreReadAgainAfterIt) {
    qbtest::ScratchDir dir;
    FixtureDocument fixture;
    fixture.pages.push_back({612, 792, 90, std::nullopt, {{"turned", 100, 500}}});
    fixture.pages.push_back({400, 300, 180, std::nullopt, {{"upside", 50, 50}}});
    auto source = qbtest::openFixture(dir, "src.pdf", fixture);
    ASSERT_TRUE(source);
    auto copy = Document::create();
    // The copy reads page 0 here as source page 1 (180°). Inserting before it moves that page to
    // index 1. The checks after that show page(0) now reports the new page rather than the 180°
    // read earlier.
    ASSERT_TRUE(copy->insertPages(InsertPosition::AfterLast, source, 1, 1, false));
    EXPECT_EQ(copy->page(0)->rotation, 180);
    ASSERT_TRUE(copy->insertPages(InsertPosition::BeforeFirst, source, 0, 1, false));
    EXPECT_EQ(copy->page(0)->rotation, 90);
    EXPECT_EQ(copy->page(0)->mediaBox, (qbhost::pd::Rect{0, 0, 612, 792}));
    EXPECT_EQ(copy->page(1)->rotation, 180);
    EXPECT_EQ(copy->page(1)->mediaBox, (qbhost::pd::Rect{0, 0, 400, 300}));
}

// Some producers put /Rotate and /MediaBox on the page tree instead of the pages.
TEST(PageCopy, InheritedRotationAndMediaBoxComeAlong) {
    qbtest::ScratchDir dir;
    const std::string plain = qbtest::writeFixture(dir, "plain.pdf", numberedPages(2));
    const std::string inherited = dir / "inherited.pdf";
    {
        // Rewrites the plain file with qpdf so /Rotate and /MediaBox sit only on the page tree
        // root. Removing each page's own /MediaBox leaves inheritance as the only source of both
        // values.
        QPDF pdf;
        pdf.processFile(plain.c_str());
        QPDFObjectHandle tree = pdf.getRoot().getKey("/Pages");
        tree.replaceKey("/Rotate", QPDFObjectHandle::newInteger(270));
        tree.replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 600 780]"));
        for (QPDFObjectHandle page : pdf.getAllPages()) page.removeKey("/MediaBox");
        QPDFWriter(pdf, inherited.c_str()).write();
    }
    auto source = qbtest::openOrFail(inherited);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->page(1)->rotation, 270);
    auto copy = Document::create();
    ASSERT_TRUE(copy->insertPages(InsertPosition::AfterLast, source, 1, 1, false));
    auto reopened = saveAndReopen(*copy, dir / "out.pdf");
    ASSERT_TRUE(reopened);
    // The copied page keeps the rotation and box it inherited, even though it no longer sits under
    // the source's page tree.
    EXPECT_EQ(reopened->page(0)->rotation, 270);
    EXPECT_EQ(reopened->page(0)->mediaBox, (qbhost::pd::Rect{0, 0, 600, 780}));
    EXPECT_EQ(qbtest::pageText(*reopened, 0), qbtest::pageText(*source, 1));
    EXPECT_NE(qbtest::pageText(*reopened, 0).find("page1"), std::string::npos);
}

// A copy declares at least the PDF version of every source it holds pages of, with its extension
// level; a catalog's /Version counts where it is later than the header's.
TEST(PageCopy, TheCopyDeclaresTheVersionOfItsSources) {
    qbtest::ScratchDir dir;
    const std::string plain = qbtest::writeFixture(dir, "plain.pdf", numberedPages(2));
    // Rewrites the plain file under the given header version and extension level, and sets the
    // catalog /Version name when catalogVersion is non-null; returns the new path.
    auto withVersion = [&](const std::string& name, const char* version, int extension,
                           const char* catalogVersion) {
        const std::string path = dir / name;
        QPDF pdf;
        pdf.processFile(plain.c_str());
        if (catalogVersion)
            pdf.getRoot().replaceKey("/Version", QPDFObjectHandle::newName(catalogVersion));
        QPDFWriter writer(pdf, path.c_str());
        writer.forcePDFVersion(version, extension);
        writer.write();
        return path;
    };
    // The third case reuses v20.pdf, which the first element's initializer has already written,
    // because the array elements are initialised in order.
    const struct {
        std::vector<std::string> sources;
        std::string version;
        int extension;
    } cases[] = {
        {{withVersion("v20.pdf", "2.0", 0, nullptr)}, "2.0", 0},
        {{withVersion("v17e3.pdf", "1.7", 3, nullptr)}, "1.7", 3},
        {{withVersion("v14.pdf", "1.4", 0, nullptr), dir / "v20.pdf"}, "2.0", 0},
        {{withVersion("v13cat16.pdf", "1.3", 0, "/1.6")}, "1.6", 0},
    };
    // Expected results: one source keeps its own version; 1.4 with 2.0 gives the higher 2.0; a 1.3
    // header with catalog /1.6 gives 1.6.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sources.back());
        auto copy = Document::create();
        for (const std::string& path : c.sources) {
            auto source = qbtest::openOrFail(path);
            ASSERT_TRUE(source);
            // Only the first page of each source is copied; that is enough for its version to
            // count.
            ASSERT_TRUE(copy->insertPages(InsertPosition::AfterLast, source, 0, 1, false));
        }
        const std::string out = dir / "out.pdf";
        ASSERT_TRUE(copy->save(out));
        QPDF saved;
        saved.processFile(out.c_str());
        EXPECT_EQ(saved.getPDFVersion(), c.version);
        EXPECT_EQ(saved.getExtensionLevel(), c.extension);
    }
}

TEST(PageCopy, BookmarksComeAlongOnlyWhenAskedAndOnlyIntoTheCopiedPages) {
    qbtest::ScratchDir dir;
    FixtureDocument fixture = numberedPages(6);
    // Part A points at page 0, A.1 at 1, A.2 at 3, Part B at 4 and B.1 at 5. Copying pages 2 to 4
    // puts some targets inside the range and some outside.
    fixture.bookmarks = {{"Part A",
                          false,
                          0,
                          Destination::XyzArray,
                          {{"A.1", false, 1, Destination::NamedInDests, {}},
                           {"A.2 Über", true, 3, Destination::GoToAction, {}}}},
                         {"Part B",
                          false,
                          4,
                          Destination::NamedInNameTree,
                          {{"B.1", false, 5, Destination::FitArray, {}}}}};
    auto source = qbtest::openFixture(dir, "src.pdf", fixture);
    ASSERT_TRUE(source);

    auto plain = Document::create();
    ASSERT_TRUE(plain->insertPages(InsertPosition::AfterLast, source, 2, 3, false));
    auto plainCopy = saveAndReopen(*plain, dir / "plain.pdf");
    ASSERT_TRUE(plainCopy);
    // Without the bookmark flag, the copy has an empty outline even though the source has one.
    EXPECT_TRUE(plainCopy->outline().value()->children.empty());

    auto kept = Document::create();
    ASSERT_TRUE(kept->insertPages(InsertPosition::AfterLast, source, 2, 3, true));  // pages 2 3 4
    auto keptCopy = saveAndReopen(*kept, dir / "kept.pdf");
    ASSERT_TRUE(keptCopy);
    auto outline = keptCopy->outline();
    ASSERT_TRUE(outline) << outline.error().message;
    const auto& top = outline.value()->children;
    ASSERT_EQ(top.size(), 2u);
    // Part A leads outside the copy: it stays as the title above A.2, without destination.
    EXPECT_EQ(top[0].title, "Part A");
    EXPECT_FALSE(top[0].destinationPage);
    ASSERT_EQ(top[0].children.size(), 1u);
    EXPECT_EQ(top[0].children[0].title, "A.2 Über");
    // Source page 3 is the second page of the copied range 2 to 4, so its index is 1. A.1 points
    // at page 1, outside the range, and is gone.
    EXPECT_EQ(top[0].children[0].destinationPage.value(), 1);
    EXPECT_EQ(top[1].title, "Part B");
    EXPECT_EQ(top[1].destinationPage.value(), 2);
    // Part B's page 4 becomes index 2. B.1 points at page 5, outside the range, and is dropped.
    // Part B has a page of its own, so it stays as an ordinary bookmark.
    EXPECT_TRUE(top[1].children.empty());

    // A second range with bookmarks goes after the first one's.
    ASSERT_TRUE(keptCopy->outline());
    auto twice = Document::create();
    // The three pages of keptCopy come first with their two top-level bookmarks, then source page
    // 5 becomes index 3.
    ASSERT_TRUE(twice->insertPages(InsertPosition::AfterLast, keptCopy, 0, kAllPages, true));
    ASSERT_TRUE(twice->insertPages(InsertPosition::AfterLast, source, 5, 1, true));
    auto twiceCopy = saveAndReopen(*twice, dir / "twice.pdf");
    ASSERT_TRUE(twiceCopy);
    const auto& all = twiceCopy->outline().value()->children;
    // Part A and Part B from the first range, then a second Part B. Its page 4 is not in the
    // second range, so it is kept only as the parent of B.1, whose page is 3.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].title, "Part B");
    ASSERT_EQ(all[2].children.size(), 1u);
    EXPECT_EQ(all[2].children[0].destinationPage.value(), 3);
}

TEST(PageCopy, ACopyFromItselfIsRefused) {
    qbtest::ScratchDir dir;
    auto source = qbtest::openFixture(dir, "src.pdf", numberedPages(2));
    ASSERT_TRUE(source);
    // A document may not be its own source: the call fails with InvalidArgument and the page count
    // stays at 2.
    auto inserted = source->insertPages(InsertPosition::AfterLast, source, 0, 1, false);
    ASSERT_FALSE(inserted);
    EXPECT_EQ(inserted.error().kind, ErrorKind::InvalidArgument);
    EXPECT_EQ(source->pageCount(), 2);
}

// What outside tools see: qpdf finds no fault, pdfinfo counts the pages, pdftotext reads the
// same text as on the source's pages.
TEST(PageCopy, OutsideToolsReadTheCopyLikeTheSourcePages) {
    // The test needs qpdf and poppler's pdfinfo and pdftotext; without them it is skipped rather
    // than failed.
    if (!qbtest::haveCommand("qpdf") || !qbtest::haveCommand("pdftotext") ||
        !qbtest::haveCommand("pdfinfo")) {
        GTEST_SKIP() << "qpdf or poppler-utils not installed";
    }
    qbtest::ScratchDir dir;
    FixtureDocument fixture = qbfixtures::batch(8);
    // A rotated page and a cropped page both fall inside the copied range, so the outside tools
    // also see those attributes.
    fixture.pages[3].rotate = 90;
    fixture.pages[4].cropBox = qbfixtures::Box{30, 40, 580, 760};
    // All three bookmark targets (pages 2, 3 and 4) lie inside the copied range 2 to 5, so both
    // top-level bookmarks survive.
    fixture.bookmarks = {{"Statement 2",
                          false,
                          2,
                          Destination::XyzArray,
                          {{"Übersicht", true, 3, Destination::NamedInNameTree, {}}}},
                         {"Statement 3", false, 4, Destination::GoToAction, {}}};
    const std::string src = qbtest::writeFixture(dir, "src.pdf", fixture);
    auto source = qbtest::openOrFail(src);
    ASSERT_TRUE(source);
    auto copy = Document::create();
    // Indices 2 to 5 are pages 3 to 6 in the tools' one-based numbering, which is the range that
    // pdftotext -f 3 -l 6 reads below.
    ASSERT_TRUE(copy->insertPages(InsertPosition::BeforeFirst, source, 2, 4, true));  // pages 3-6
    const std::string out = dir / "copy.pdf";
    ASSERT_TRUE(copy->save(out));
    ASSERT_EQ(qbtest::openOrFail(out)->outline().value()->children.size(), 2u);

    EXPECT_TRUE(qbtest::commandOutput("qpdf --check '" + out + "' >/dev/null 2>&1"));
    auto info = qbtest::commandOutput("pdfinfo '" + out + "'");
    ASSERT_TRUE(info);
    // The trailing newline keeps a count such as 40 from matching "4". The spaces follow pdfinfo's
    // padding of the label.
    EXPECT_NE(info->find("Pages:           4\n"), std::string::npos) << *info;
    auto copied = qbtest::commandOutput("pdftotext '" + out + "' -");
    auto original = qbtest::commandOutput("pdftotext -f 3 -l 6 '" + src + "' -");
    ASSERT_TRUE(copied && original);
    EXPECT_FALSE(copied->empty());
    // The copy's text must equal the text of the same pages in the source, page breaks included.
    EXPECT_EQ(*copied, *original);
}

}  // namespace
