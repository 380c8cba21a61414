// Small files that cost a careless reader exponential work: each reads its page's own words with
// a bounded amount of the text engine's work (counted, not timed), whatever else it holds.
#include <gtest/gtest.h>

#include <functional>

#include "costly_pdf.h"
#include "fixture_files.h"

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

// Forms that draw the one below twice, 21 levels deep: 2^20 glyphs on the page. The page reads
// as unreadable with a message that names the file and the page, again when asked again, and
// the work stays bounded; ten levels (512 glyphs) read as ever.
TEST(CostlyContent, APageThatMultipliesItsTextIsNotReadAndTheMessageNamesIt) {
    qbtest::ScratchDir dir;
    qbfixtures::writeMultiplyingForms(dir / "ten.pdf", 10);
    auto readable = qbtest::openOrFail(dir / "ten.pdf");
    ASSERT_TRUE(readable);
    EXPECT_NE(qbtest::pageText(*readable, 0).find("Statement of"), std::string::npos);

    const std::string path = dir / "multiplying.pdf";
    qbfixtures::writeMultiplyingForms(path, 21);
    auto document = qbtest::openOrFail(path);
    ASSERT_TRUE(document);
    document->setReadAhead(false);
    auto words = document->words(0);
    ASSERT_FALSE(words);
    EXPECT_NE(words.error().message.find(path), std::string::npos) << words.error().message;
    EXPECT_NE(words.error().message.find("page 1 "), std::string::npos) << words.error().message;
    EXPECT_FALSE(document->words(0));
    EXPECT_LE(document->textWork(), kMaxWork);
}

}  // namespace
