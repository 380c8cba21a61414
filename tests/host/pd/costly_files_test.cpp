// Small files that cost a careless reader exponential work: each reads its page's own words with
// a bounded amount of the text engine's work (counted, not timed), whatever else it holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "allocator/address_sanitizer.h"
#include "costly_pdf.h"
#include "file_bytes.h"
#include "fixture_files.h"
#include "object_headers.h"
#include "qbhost/pd/reader_budgets.h"
#include "spare_address_space.h"

namespace {

// Far below the exponential cost of every case (2^20 and more), well above what the bounded
// reading of each needs.
constexpr long long kMaxWork = 50000;

struct CostlyCase {
    const char* name;
    std::function<void(const std::string&)> write;
};

void PrintTo(const CostlyCase& c, std::ostream* out) { *out << c.name; }

class CostlyFile : public testing::TestWithParam<CostlyCase> {};

TEST_P(CostlyFile, ReadsItsPageWithinBoundedWork) {
    qbtest::ScratchDir dir;
    const std::string path = dir / "costly.pdf";
    GetParam().write(path);
    auto document = qbtest::openOrFail(path);
    ASSERT_TRUE(document);
    document->setReadAhead(false);
    EXPECT_EQ(qbtest::pageText(*document, 0), "Statement of");
    EXPECT_LE(document->textWork(), kMaxWork);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CostlyFile,
    testing::Values(
        CostlyCase{"shared_tree_under_a_widget",
                   [](const std::string& p) { qbfixtures::writeSharedWidgetTree(p, 26, false); }},
        CostlyCase{"shared_tree_under_a_widget_also_in_fields",
                   [](const std::string& p) { qbfixtures::writeSharedWidgetTree(p, 26, true); }},
        CostlyCase{"eight_fields_listing_each_other",
                   [](const std::string& p) { qbfixtures::writeCyclicFields(p, 8); }},
        CostlyCase{"ten_fields_listing_each_other",
                   [](const std::string& p) { qbfixtures::writeCyclicFields(p, 10); }},
        CostlyCase{"field_tree_changed_by_a_rebuild_while_the_page_is_drawn",
                   [](const std::string& p) { qbfixtures::writeFieldTreeAfterARebuild(p, 26); }},
        CostlyCase{
            "forms_renumbered_in_a_table_padded_to_256",
            [](const std::string& p) { qbfixtures::writeRenumberedFormsInAPaddedTable(p, 21); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Ten levels of forms drawing the one below twice (512 glyphs) read as ever.
TEST(CostlyContent, FormsWithinTheBudgetAreRead) {
    qbtest::ScratchDir dir;
    qbfixtures::writeMultiplyingForms(dir / "ten.pdf", 10);
    auto readable = qbtest::openOrFail(dir / "ten.pdf");
    ASSERT_TRUE(readable);
    EXPECT_NE(qbtest::pageText(*readable, 0).find("Statement of"), std::string::npos);
}

struct ExpandingCase {
    const char* name;
    std::function<void(const std::string&)> write;
    const char* beyond;  // what the message says the page went beyond
};

void PrintTo(const ExpandingCase& c, std::ostream* out) { *out << c.name; }

class ExpandingPage : public testing::TestWithParam<ExpandingCase> {};

// A page whose drawing expands beyond the budget, however poppler gets there, is not read: the
// message names the file, the page and the budget, again when asked again, and the work poppler
// did on it stays bounded.
TEST_P(ExpandingPage, IsNotReadAndTheMessageNamesIt) {
    qbtest::ScratchDir dir;
    const std::string path = dir / "expanding.pdf";
    GetParam().write(path);
    auto document = qbtest::openOrFail(path);
    ASSERT_TRUE(document);
    document->setReadAhead(false);
    auto words = document->words(0);
    ASSERT_FALSE(words);
    EXPECT_EQ(words.error().message, path +
                                         ": the text of page 1 is not read: its content "
                                         "expands beyond " +
                                         GetParam().beyond);
    EXPECT_FALSE(document->words(0));
    EXPECT_LE(document->textWork(), kMaxWork);
}

const std::string kGlyphs = std::to_string(qbhost::pd::kMaxPageGlyphs) + " glyphs";
const std::string kOperators = std::to_string(qbhost::pd::kMaxPageOperators) + " operators";

INSTANTIATE_TEST_SUITE_P(
    Files, ExpandingPage,
    testing::Values(
        ExpandingCase{"forms_doubling_21_levels",
                      [](const std::string& p) { qbfixtures::writeMultiplyingForms(p, 21); },
                      kOperators.c_str()},
        ExpandingCase{
            "forms_found_in_the_page_resources",
            [](const std::string& p) { qbfixtures::writeFormsDrawnFromPageResources(p, 20); },
            kOperators.c_str()},
        ExpandingCase{
            "forms_with_eighty_fonts_each",
            [](const std::string& p) { qbfixtures::writeFormsWithCostlySetup(p, 11, 80); },
            kOperators.c_str()},
        ExpandingCase{"a_page_of_100000_words",
                      [](const std::string& p) { qbfixtures::writeWordyPage(p, 100000); },
                      kGlyphs.c_str()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A sound table and trailer, and a body header "27700008 0 obj" that only a rebuild of poppler's
// table would read: the text engine never reads the file itself, so it builds no table of 27.7
// million entries (over 1 GB) when the page's lookup of a missing object would make it rebuild.
// Read in a child with 256 MB of address space to spare, where such a table cannot be built.
TEST(CostlyStructure, AHugeHeaderInTheBodyIsNeverSizedIntoATable) {
#if QB_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit a limited address space";
#endif
    qbtest::ScratchDir dir;
    const std::string path = dir / "huge-body-header.pdf";
    qbfixtures::writeHugeBodyHeader(path);
    const int status = qbtest::ExitStatusWithSpareAddressSpace(256u << 20, [&] {
        auto document = qbhost::pd::Document::open(path);
        if (!document) return 4;
        (*document)->setReadAhead(false);
        auto words = (*document)->words(0);
        const bool read = words && words->size() == 2 && (*words)[0].text == "Statement";
        return read && (*document)->textWork() <= kMaxWork ? 0 : 5;
    });
    EXPECT_EQ(status, 0) << "above 128: ended by signal " << status - 128;
}

}  // namespace

namespace {

// The body's headers are read in chunks of 1 MiB: a header is found wherever it lies, also
// across two chunks; a number at the limit, "endobj" and a header's look-alikes are not taken.
TEST(ObjectHeaders, AHeaderAboveTheLimitIsFoundWhereverItLies) {
    qbtest::ScratchDir dir;
    const std::string path = dir / "headers.bin";
    const std::size_t chunk = 1 << 20;
    struct Case {
        std::size_t at;
        std::string header;
        bool above;
    };
    for (const Case& c :
         {Case{0, "27700008 0 obj", true}, Case{chunk - 5, "27700008 0 obj", true},
          Case{chunk - 12, "27700008 0 obj", true}, Case{chunk + 3, "27700008 0 obj", true},
          Case{10, "1000 0 obj", false}, Case{10, "27700008 0 endobj", false},
          Case{10, "27700008 obj", false}, Case{10, "999999999999999999999 0 obj", true}}) {
        SCOPED_TRACE(std::to_string(c.at) + " " + c.header);
        std::string bytes(c.at, 'x');
        bytes += "\n" + c.header + "\n" + std::string(100, 'x');
        qbtest::WriteFileBytes(path, bytes);
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(qbhost::pd::headerNamesObjectAbove(fd, 1000), c.above);
        ::close(fd);
    }
}

}  // namespace
