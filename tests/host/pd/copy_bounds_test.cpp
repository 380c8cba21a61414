// Small files whose page copy or bookmark lookup would cost beyond measure: each is refused, by
// counting what the work would take, with a message that names the file and why; shapes of the
// same kind within the bounds are copied or read. Copies run in a child with little address
// space to spare, where the unbounded copy of any refused shape cannot be made.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include "costly_pdf.h"
#include "fixture_files.h"
#include "qbhost/pd/reader_budgets.h"
#include "spare_address_space.h"

namespace {

using qbhost::pd::Document;
using qbhost::pd::ErrorKind;
using qbhost::pd::InsertPosition;

struct CopyCase {
    const char* name;
    std::function<void(const std::string&)> write;
    std::string refusal;  // the reason the copy of page 1 is refused; empty when it is made
};

const std::string kMax = std::to_string(qbhost::pd::kMaxCopyCost);
const std::string kTooManyObjects =
    "the copy would make more than " + kMax +
    " objects (what the pages lead to: objects, array items, dictionary entries, the objects of "
    "the object streams to read)";

void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }

class CostlyCopy : public testing::TestWithParam<CopyCase> {};

constexpr std::size_t kNoCap = std::size_t{1} << 40;

// The child's statuses: the copy was made and saved, refused with the message, or neither.
enum CopyOutcome { kCopied = 0, kRefused = 1, kOtherwise = 2, kNoSource = 3 };

TEST_P(CostlyCopy, IsRefusedWithItsReasonOrCopiedWithinTheBound) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit a limited address space";
#endif
    qbtest::ScratchDir dir;
    const std::string path = dir / "costly.pdf";
    // Written in a child of its own: the heap that writing takes and frees would otherwise be
    // room for the copy's child beyond its spare address space.
    ASSERT_EQ(qbtest::ExitStatusWithSpareAddressSpace(kNoCap,
                                                      [&] {
                                                          GetParam().write(path);
                                                          return 0;
                                                      }),
              0);
    const std::string refusal = path + ": cannot copy page 1: " + GetParam().refusal;
    // The unbounded copy of either refused shape takes some 500 MB and more.
    const int status = qbtest::ExitStatusWithSpareAddressSpace(160u << 20, [&] {
        auto source = Document::open(path);
        if (!source) return static_cast<int>(kNoSource);
        auto copy = Document::create();
        auto copied = copy->insertPages(InsertPosition::AfterLast, *source, 0, 1, false);
        if (copied && copy->save(dir / "out.pdf")) return static_cast<int>(kCopied);
        if (!copied && copied.error().kind == ErrorKind::BeyondBound &&
            copied.error().message == refusal) {
            return static_cast<int>(kRefused);
        }
        std::cerr << (copied ? "the save failed" : copied.error().message) << '\n';
        return static_cast<int>(kOtherwise);
    });
    EXPECT_EQ(status, GetParam().refusal.empty() ? kCopied : kRefused)
        << "above 128: ended by signal " << status - 128;
}

INSTANTIATE_TEST_SUITE_P(
    Files, CostlyCopy,
    testing::Values(
        CopyCase{"a_page_naming_a_million_integers_in_an_object_stream",
                 [](const std::string& p) { qbfixtures::writePageNamingAHugeArray(p, 1000000); },
                 "reading its object stream 55 would make more than " + kMax + " objects"},
        CopyCase{"a_page_of_100000_annotations_in_object_streams",
                 [](const std::string& p) { qbfixtures::writePageOfManyAnnotations(p, 100000); },
                 kTooManyObjects},
        CopyCase{"a_page_naming_100000_integers",
                 [](const std::string& p) { qbfixtures::writePageNamingAHugeArray(p, 100000); },
                 ""},
        CopyCase{"a_page_of_10000_annotations",
                 [](const std::string& p) { qbfixtures::writePageOfManyAnnotations(p, 10000); },
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A named destination is looked up only in a /Dests name tree that nests within the bound; in a
// deeper one the bookmark's destination is refused, saying why.
TEST(CostlyLookup, ANamedDestinationIsLookedUpOnlyInANameTreeWithinTheBound) {
    qbtest::ScratchDir dir;
    struct Case {
        int levels;
        bool found;
    };
    for (const Case& c : {Case{qbhost::pd::kMaxNameTreeDepth, true}, Case{10000, false}}) {
        SCOPED_TRACE(c.levels);
        const std::string path = dir / ("tree" + std::to_string(c.levels) + ".pdf");
        qbfixtures::writeDeepNameTree(path, c.levels);
        auto document = qbtest::openOrFail(path);
        ASSERT_TRUE(document);
        auto outline = document->outline();
        ASSERT_TRUE(outline) << outline.error().message;
        ASSERT_EQ((*outline)->children.size(), 1u);
        const auto& destination = (*outline)->children[0].destinationPage;
        if (c.found) {
            ASSERT_TRUE(destination) << destination.error().message;
            EXPECT_EQ(*destination, 0);
        } else {
            ASSERT_FALSE(destination);
            EXPECT_EQ(destination.error().message,
                      path +
                          ": bookmark 'Statement': its destination cannot be read (the /Dests "
                          "name tree that would define it is nested more than " +
                          std::to_string(qbhost::pd::kMaxNameTreeDepth) +
                          " levels deep, so nothing is looked up in it)");
        }
    }
}

}  // namespace
