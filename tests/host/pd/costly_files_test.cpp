// Small files that cost a careless reader exponential work: each reads its page's own words with
// a bounded amount of the text engine's work (counted, not timed), whatever else it holds.
#include <gtest/gtest.h>

#include <functional>

#include "costly_pdf.h"
#include "fixture_files.h"
#include "qbhost/pd/reader_budgets.h"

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
                   [](const std::string& p) { qbfixtures::writeCyclicFields(p, 10); }}),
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
