// Words land where poppler draws them: for upright, turned and cropped pages the rectangle that
// the viewer maps a word's quad to covers the word's ink in the rendered image, and little
// around it. The renderer says which file or page it cannot render, renders a page whose form
// shares its fields' kids at every level (poppler alone builds one field per path), and leaves
// undrawn a page whose drawing expands beyond the page budget wherever poppler meets it.
#include "ui/page_geometry.h"

#include <gtest/gtest.h>

#include <QColor>

#include "allocator/address_sanitizer.h"
#include "costly_pdf.h"
#include "file_bytes.h"
#include "fixture_pdf.h"
#include "qbhost/pd/document.h"
#include "qbhost/pd/reader_budgets.h"
#include "scratch_dir.h"
#include "spare_address_space.h"
#include "ui/page_renderer.h"

namespace {

using namespace qbviewer;

// Dark pixels of the image within rect.
int InkIn(const QImage& image, QRect rect) {
    rect = rect.intersected(image.rect());
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (QColor(image.pixel(x, y)).lightness() < 128) ++ink;
        }
    }
    return ink;
}

TEST(PageGeometryTest, QuadsCoverTheirWordsOnTurnedAndCroppedPages) {
    qbtest::ScratchDir scratch;
    struct Case {
        int rotate;
        std::optional<qbfixtures::Box> crop;
    } cases[] = {{0, {}},
                 {90, {}},
                 {180, {}},
                 {270, {}},
                 {0, qbfixtures::Box{50, 100, 450, 600}},
                 {90, qbfixtures::Box{50, 100, 450, 600}}};
    for (const Case& c : cases) {
        qbfixtures::FixtureDocument fixture;
        qbfixtures::Page page;
        page.rotate = c.rotate;
        page.cropBox = c.crop;
        page.texts.push_back({"WWWWWW", 150, 400, 24});
        fixture.pages.push_back(page);
        std::string path = scratch / ("page" + std::to_string(fixture.pages.size()) + "-" +
                                      std::to_string(c.rotate) + (c.crop ? "c" : "") + ".pdf");
        qbfixtures::writePdf(fixture, path);

        auto document = qbhost::pd::Document::open(path);
        ASSERT_TRUE(document) << path;
        auto info = (*document)->page(0);
        auto words = (*document)->words(0);
        ASSERT_TRUE(info && words && words->size() == 1u) << path;

        const double scale = 1.5;
        PageRenderer renderer;
        std::string error;
        QImage image = renderer.Render(path, 0, scale, error);
        ASSERT_FALSE(image.isNull()) << error;
        QSizeF shown = DisplaySize(*info) * scale;
        EXPECT_NEAR(image.width(), shown.width(), 1.0) << path;
        EXPECT_NEAR(image.height(), shown.height(), 1.0) << path;

        QRect word = QuadOnImage(words->front().quads.front(), *info, scale).toAlignedRect();
        int inside = InkIn(image, word);
        int around = InkIn(image, word.adjusted(-40, -40, 40, 40)) - inside;
        EXPECT_GT(inside, word.width() * word.height() / 10) << path;
        EXPECT_LT(around, inside / 20 + 5) << path << ": ink outside the word's rectangle";
    }
}

TEST(PageRendererTest, FilesAndPagesThatCannotBeRenderedSayWhich) {
    PageRenderer renderer;
    std::string error;
    EXPECT_TRUE(renderer.Render("/no/such.pdf", 0, 1, error).isNull());
    EXPECT_EQ(error, "cannot render '/no/such.pdf': No such file or directory");

    qbtest::ScratchDir scratch;
    qbfixtures::FixtureDocument one;
    one.pages.push_back({});
    qbfixtures::writePdf(one, scratch / "one.pdf");
    EXPECT_TRUE(renderer.Render(scratch / "one.pdf", 3, 1, error).isNull());
    EXPECT_EQ(error, "cannot render page 4 of '" + scratch / "one.pdf" + "'");

    one.protection = qbfixtures::Protection::UserPassword;
    qbfixtures::writePdf(one, scratch / "locked.pdf");
    EXPECT_TRUE(renderer.Render(scratch / "locked.pdf", 0, 1, error).isNull());
    EXPECT_EQ(error, "cannot render '" + scratch / "locked.pdf" + "': the file needs a password");
}

TEST(PageRendererTest, FormWithKidsSharedAtEveryLevelRenders) {
    PageRenderer renderer;
    std::string error;
    QImage image =
        renderer.Render(qbtest::TestDataPath("pdf/hang-shared-unnamed-field.pdf"), 0, 1, error);
    ASSERT_FALSE(image.isNull()) << error;
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)) << "the page's white paper";
}

// A sound table and trailer, and a body header "27700008 0 obj" that a rebuild of poppler's
// table would size the table by (over 1 GB): the viewer draws the page from the bytes the host
// document gives it, within 256 MB of address space to spare; a sound file is drawn from itself.
TEST(PageRendererTest, AFileWhoseBodyNamesAHugeObjectIsDrawnFromTheHostsRewrite) {
#if QB_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit a limited address space";
#endif
    qbtest::ScratchDir scratch;
    const std::string sound = scratch / "sound.pdf";
    qbfixtures::FixtureDocument one;
    one.pages.push_back({});
    qbfixtures::writePdf(one, sound);
    auto soundDocument = qbhost::pd::Document::open(sound);
    ASSERT_TRUE(soundDocument) << soundDocument.error().message;
    auto soundBytes = (*soundDocument)->bytesToDraw();
    ASSERT_TRUE(soundBytes);
    EXPECT_EQ(*soundBytes, nullptr) << "a sound file is read by its path";

    const std::string huge = scratch / "huge-body-header.pdf";
    qbfixtures::writeHugeBodyHeader(huge);
    const int status = qbtest::ExitStatusWithSpareAddressSpace(256u << 20, [&] {
        auto document = qbhost::pd::Document::open(huge);
        if (!document) return 4;
        auto bytes = (*document)->bytesToDraw();
        if (!bytes || *bytes == nullptr) return 5;
        PageRenderer renderer;
        std::string error;
        return renderer.Render(huge, 0, 1, error, *bytes).isNull() ? 6 : 0;
    });
    EXPECT_EQ(status, 0) << "above 128: ended by signal " << status - 128;
}

// Forms that double 21 levels deep (2^20 forms), reached only where the renderer draws and the
// text reader does not: a Type 3 glyph's procedure, a tiling pattern's cell, an annotation's
// appearance. The page is not drawn, the message says why, and a second render says the same.
TEST(PageRendererTest, APageThatExpandsBeyondTheBudgetIsNotDrawnWhereverItExpands) {
    using qbfixtures::FormCarrier;
    qbtest::ScratchDir scratch;
    for (const auto& [name, carrier] : {std::pair{"type3", FormCarrier::Type3Glyph},
                                        std::pair{"pattern", FormCarrier::TilingPattern},
                                        std::pair{"annotation", FormCarrier::AnnotationLook}}) {
        SCOPED_TRACE(name);
        const std::string path = scratch / (std::string(name) + ".pdf");
        qbfixtures::writeMultiplyingFormsIn(path, 21, carrier);
        PageRenderer renderer;
        for (int render = 0; render < 2; ++render) {
            std::string error;
            EXPECT_TRUE(renderer.Render(path, 0, 1, error).isNull());
            EXPECT_EQ(error, path + ": page 1 is not drawn: its content expands beyond " +
                                 std::to_string(qbhost::pd::kMaxPageOperators) +
                                 " operators, more than the viewer draws");
        }
    }
}

}  // namespace
