// Words of pages with form fields: a filled field's value is read with the page's own words, and
// a field tree that shares its kids between parents (so that every level doubles the paths
// through it) neither hangs the reading nor costs the other fields their words.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "file_bytes.h"
#include "fixture_files.h"

namespace {

constexpr char kFieldFont[] =
    "<< /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> "
    ">>";

// A text field filled with value; with its own appearance stream, or only its value (the
// reader then draws the value itself, as the form asks with /NeedAppearances).
QPDFObjectHandle filledField(QPDF& pdf, QPDFObjectHandle page, const std::string& value,
                             bool withAppearance) {
    QPDFObjectHandle field = QPDFObjectHandle::parse(
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (account) /Rect [72 600 372 624] "
        "/DA (/Helv 12 Tf 0 g) /F 4 >>");
    field.replaceKey("/V", QPDFObjectHandle::newString(value));
    field.replaceKey("/P", page);
    if (withAppearance) {
        QPDFObjectHandle appearance = QPDFObjectHandle::newStream(
            &pdf, "/Tx BMC BT /Helv 12 Tf 0 g 2 7 Td (" + value + ") Tj ET EMC");
        appearance.replaceDict(QPDFObjectHandle::parse(
            std::string("<< /Type /XObject /Subtype /Form /BBox [0 0 300 24] /Resources << "
                        "/Font ") +
            kFieldFont + " >> >>"));
        field.replaceKey("/AP", QPDFObjectHandle::parse("<< >>"));
        field.getKey("/AP").replaceKey("/N", appearance);
    }
    return pdf.makeIndirectObject(field);
}

// A field tree depth levels deep whose every node lists the same kid twice: 2^depth paths to
// its one widget.
QPDFObjectHandle sharedKidsTree(QPDF& pdf, int depth) {
    QPDFObjectHandle node = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (leaf) /Rect [0 0 1 1] >>"));
    for (int level = 0; level < depth; ++level) {
        QPDFObjectHandle parent = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        parent.replaceKey("/Kids", QPDFObjectHandle::parse("[]"));
        parent.getKey("/Kids").appendItem(node);
        parent.getKey("/Kids").appendItem(node);
        node.replaceKey("/Parent", parent);
        node = parent;
    }
    return node;
}

struct FormCase {
    const char* name;
    bool withAppearance;
    int sharedTreeDepth;  // 0: no such tree
    const char* expectedText;
};

void PrintTo(const FormCase& c, std::ostream* out) { *out << c.name; }

class FormFieldWords : public testing::TestWithParam<FormCase> {};

TEST_P(FormFieldWords, FilledFieldsAreReadWithThePage) {
    const FormCase& c = GetParam();
    qbtest::ScratchDir dir;
    qbfixtures::FixtureDocument fixture;
    fixture.pages.push_back(qbtest::pageWithLines({"Statement of"}));
    const std::string plain = qbtest::writeFixture(dir, "plain.pdf", fixture);

    QPDF pdf;
    pdf.processFile(plain.c_str());
    QPDFObjectHandle page = pdf.getAllPages().at(0);
    QPDFObjectHandle form = QPDFObjectHandle::parse(std::string("<< /NeedAppearances true /DR "
                                                                "<< /Font ") +
                                                    kFieldFont + " >> /DA (/Helv 12 Tf 0 g) >>");
    QPDFObjectHandle fields = QPDFObjectHandle::newArray();
    // The shared tree comes first: the fields after it are still read.
    if (c.sharedTreeDepth > 0) fields.appendItem(sharedKidsTree(pdf, c.sharedTreeDepth));
    QPDFObjectHandle field = filledField(pdf, page, "ACCOUNT-42", c.withAppearance);
    fields.appendItem(field);
    form.replaceKey("/Fields", fields);
    pdf.getRoot().replaceKey("/AcroForm", pdf.makeIndirectObject(form));
    page.replaceKey("/Annots", QPDFObjectHandle::newArray());
    page.getKey("/Annots").appendItem(field);
    const std::string path = dir / "form.pdf";
    QPDFWriter writer(pdf, path.c_str());
    writer.write();

    auto document = qbtest::openOrFail(path);
    ASSERT_TRUE(document);
    EXPECT_EQ(qbtest::pageText(*document, 0), c.expectedText);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FormFieldWords,
    testing::Values(FormCase{"with_appearance", true, 0, "Statement of ACCOUNT-42"},
                    FormCase{"value_only", false, 0, "Statement of ACCOUNT-42"},
                    FormCase{"with_appearance_after_shared_tree", true, 26,
                             "Statement of ACCOUNT-42"},
                    FormCase{"value_only_after_shared_tree", false, 26, "Statement of ACCOUNT-42"}),
    [](const auto& info) { return std::string(info.param.name); });

// Files whose only field tree shares every kid twice, 26 levels deep, and whose page has no text:
// the page reads as no words, and the same on a second look. In the damaged copy the tree that
// the reader sees changes when it rebuilds the file's cross-reference table while reading it.
class SharedFieldTreeFile : public testing::TestWithParam<const char*> {};

TEST_P(SharedFieldTreeFile, ReadsAsAnEmptyPage) {
    auto document = qbtest::openOrFail(qbtest::TestDataPath(std::string("pdf/") + GetParam()));
    ASSERT_TRUE(document);
    for (int pass = 0; pass < 2; ++pass) {
        auto words = document->words(0);
        ASSERT_TRUE(words) << words.error().message;
        EXPECT_TRUE(words->empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SharedFieldTreeFile,
                         testing::Values("hang-shared-unnamed-field.pdf",
                                         "shared-field-tree-damaged-xref.pdf"));

}  // namespace
