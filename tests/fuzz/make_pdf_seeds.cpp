// qb_fuzz_pdf_seeds FOLDER: writes the seed PDFs of the document fuzz target into FOLDER: small
// documents with words, rotated and cropped pages, bookmarks of every destination form, looping
// outlines and password protection, so that fuzzing starts from every path of the reader. Each
// one that opens without a password has a twin with its streams uncompressed, whose page
// contents the fuzzer can change as text. The costly ones (field graphs and multiplying forms,
// cut down to what the reader reads within its bounds) start it near the reader's budgets.
#include <exception>
#include <iostream>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>
#include <utility>
#include <vector>

#include "costly_pdf.h"
#include "fixture_pdf.h"

namespace {

using namespace qbfixtures;

Page TextPage(const std::string& text, int rotate = 0) {
    return {612,
            792,
            rotate,
            std::nullopt,
            {{text, 72, 720, 12, Font::Helvetica}, {"Total: 12.50", 300, 100, 9, Font::Courier}}};
}

FixtureDocument Words() {
    FixtureDocument fixture;
    fixture.pages = {TextPage("Invoice 1001 Acme Ltd"), TextPage("Rotated page", 90),
                     TextPage("Upside down", 180), TextPage("Quarter turn", 270)};
    fixture.pages.push_back({612,
                             792,
                             0,
                             Box{50, 60, 550, 700},
                             {{"Cropped \xc3\xbc page", 100, 600, 14, Font::TimesRoman}}});
    return fixture;
}

FixtureDocument Bookmarks(OutlineDamage damage) {
    FixtureDocument fixture;
    fixture.pages = {TextPage("one"), TextPage("two"), TextPage("three")};
    fixture.bookmarks = {{"Report",
                          false,
                          0,
                          Destination::XyzArray,
                          {{"Fit", false, 1, Destination::FitArray, {}},
                           {"Named", false, 2, Destination::NamedInDests, {}},
                           {"\xc3\x9c"
                            "berblick",
                            true,
                            1,
                            Destination::NamedInNameTree,
                            {}}}},
                         {"Action",
                          false,
                          2,
                          Destination::GoToAction,
                          {{"Named action", false, 0, Destination::GoToNamedAction, {}}}},
                         {"Undefined", false, 0, Destination::UndefinedName, {}},
                         {"Link", false, 0, Destination::UriAction, {}},
                         {"None", false, 0, Destination::None, {}},
                         {"Missing page", false, 7, Destination::XyzArray, {}}};
    fixture.damage = damage;
    return fixture;
}

FixtureDocument Deep() {
    FixtureDocument fixture;
    fixture.pages = {TextPage("deep")};
    fixture.bookmarks = {nestedChain(12)};
    return fixture;
}

FixtureDocument Protected(Protection protection) {
    FixtureDocument fixture;
    fixture.pages = {TextPage("secret")};
    fixture.protection = protection;
    return fixture;
}

void WriteUncompressed(const std::string& from, const std::string& to) {
    QPDF pdf;
    pdf.processFile(from.c_str());
    writeReproducibly(pdf, to, [](QPDFWriter& writer) {
        writer.setStreamDataMode(qpdf_s_uncompress);
        writer.setObjectStreamMode(qpdf_o_disable);
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: qb_fuzz_pdf_seeds FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<std::pair<std::string, FixtureDocument>> seeds = {
        {"words.pdf", Words()},
        {"bookmarks.pdf", Bookmarks(OutlineDamage::None)},
        {"sibling-loop.pdf", Bookmarks(OutlineDamage::SiblingLoop)},
        {"child-loop.pdf", Bookmarks(OutlineDamage::ChildLoop)},
        {"deep-bookmarks.pdf", Deep()},
        {"owner-password.pdf", Protected(Protection::OwnerPasswordOnly)},
        {"user-password.pdf", Protected(Protection::UserPassword)},
    };
    try {
        for (const auto& [name, fixture] : seeds) {
            const std::string path = folder + "/" + name;
            writePdf(fixture, path);
            if (fixture.protection != Protection::UserPassword)
                WriteUncompressed(path, path.substr(0, path.size() - 4) + "-plain.pdf");
        }
        writeSharedWidgetTree(folder + "/widget-shared-tree.pdf", 26, false);
        writeSharedWidgetTree(folder + "/widget-shared-tree-in-fields.pdf", 26, true);
        writeCyclicFields(folder + "/cyclic-fields.pdf", 10);
        writeMultiplyingForms(folder + "/multiplying-forms.pdf", 21);
    } catch (const std::exception& e) {
        std::cerr << "qb_fuzz_pdf_seeds: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
