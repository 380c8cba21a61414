// Form fields come along with the pages that hold their widgets: a copied range, and one appended
// to an output that already holds pages, keeps each filled-in value as a field of the output's
// /AcroForm (read here with qpdf), with the form's NeedAppearances and default appearance, so
// that viewers still draw the values.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <set>

#include "fixture_files.h"

namespace {

using qbhost::pd::Document;
using qbhost::pd::InsertPosition;
using qbhost::pd::kAllPages;

// Page 1 without a field; page 2 holds "customer", page 3 "amount".
qbfixtures::FixtureDocument formPages() {
    qbfixtures::FixtureDocument fixture;
    for (const char* line : {"cover", "statement", "total"})
        fixture.pages.push_back(qbtest::pageWithLines({line}));
    fixture.fields = {{1, "customer", "Jane Doe", {72, 600, 372, 624}},
                      {2, "amount", "12.50", {72, 500, 272, 524}}};
    return fixture;
}

struct FieldOnPage {
    std::string value;
    int page;
    bool operator==(const FieldOnPage&) const = default;
};

void PrintTo(const FieldOnPage& field, std::ostream* out) {
    *out << "'" << field.value << "' on page " << field.page + 1;
}

struct FormOfFile {
    bool hasForm = false;
    bool needAppearances = false;
    std::string defaultAppearance;
    std::set<std::string> resourceFonts;  // the names of the fonts in the form's /DR
    std::vector<FieldOnPage> fields;      // in page order
    std::set<std::string> names;
};

FormOfFile formOf(const std::string& path) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    FormOfFile read;
    QPDFObjectHandle acroForm = pdf.getRoot().getKey("/AcroForm");
    read.hasForm = acroForm.isDictionary();
    if (!read.hasForm) return read;
    QPDFAcroFormDocumentHelper form(pdf);
    read.needAppearances = form.getNeedAppearances();
    if (acroForm.getKey("/DA").isString())
        read.defaultAppearance = acroForm.getKey("/DA").getUTF8Value();
    if (QPDFObjectHandle fonts = acroForm.getKey("/DR").getKey("/Font"); fonts.isDictionary())
        read.resourceFonts = fonts.getKeys();
    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    for (size_t i = 0; i < pages.size(); ++i) {
        for (QPDFFormFieldObjectHelper field : form.getFormFieldsForPage(pages[i])) {
            read.fields.push_back({field.getValueAsString(), static_cast<int>(i)});
            read.names.insert(field.getFullyQualifiedName());
        }
    }
    return read;
}

TEST(FormCopy, FilledInFieldsComeAlongWithTheirPagesAlsoWhenAppended) {
    qbtest::ScratchDir dir;
    auto source = qbtest::openFixture(dir, "form.pdf", formPages());
    ASSERT_TRUE(source);
    const std::string out = dir / "out.pdf";
    {
        auto first = Document::create();
        ASSERT_TRUE(first->insertPages(InsertPosition::BeforeFirst, source, 1, 1, false));
        ASSERT_TRUE(first->save(out));
    }
    FormOfFile form = formOf(out);
    ASSERT_TRUE(form.hasForm);
    EXPECT_TRUE(form.needAppearances);
    EXPECT_EQ(form.defaultAppearance, "/Helv 12 Tf 0 g");
    EXPECT_EQ(form.resourceFonts, std::set<std::string>{"/Helv"});
    EXPECT_EQ(form.fields, (std::vector<FieldOnPage>{{"Jane Doe", 0}}));

    // The appending road: the output's pages into a new document, then pages 2 and 3 after
    // them; the second "customer" is a field of its own, under a name of its own.
    auto next = Document::create();
    {
        auto existing = qbtest::openOrFail(out);
        ASSERT_TRUE(existing);
        ASSERT_TRUE(next->insertPages(InsertPosition::BeforeFirst, existing, 0, kAllPages, false));
    }
    ASSERT_TRUE(next->insertPages(InsertPosition::AfterLast, source, 1, 2, false));
    ASSERT_TRUE(next->save(out));
    form = formOf(out);
    ASSERT_TRUE(form.hasForm);
    EXPECT_TRUE(form.needAppearances);
    EXPECT_EQ(form.defaultAppearance, "/Helv 12 Tf 0 g");
    // The output's font and the source's are two objects: the source's comes under a name of
    // its own beside it.
    EXPECT_TRUE(form.resourceFonts.contains("/Helv"));
    EXPECT_EQ(form.fields,
              (std::vector<FieldOnPage>{{"Jane Doe", 0}, {"Jane Doe", 1}, {"12.50", 2}}));
    EXPECT_EQ(form.names.size(), 3u);
}

// A page without widgets brings no form along, whatever form its document has.
TEST(FormCopy, APageWithoutWidgetsBringsNoForm) {
    qbtest::ScratchDir dir;
    auto source = qbtest::openFixture(dir, "form.pdf", formPages());
    ASSERT_TRUE(source);
    auto copy = Document::create();
    ASSERT_TRUE(copy->insertPages(InsertPosition::AfterLast, source, 0, 1, false));
    ASSERT_TRUE(copy->save(dir / "out.pdf"));
    EXPECT_FALSE(formOf(dir / "out.pdf").hasForm);
}

}  // namespace
