// Small files whose bookmark lookup would cost beyond measure: each is refused, by counting what
// the work would take, with a message that names the file and why; shapes of the same kind
// within the bounds are read.
#include <gtest/gtest.h>

#include "costly_pdf.h"
#include "fixture_files.h"
#include "qbhost/pd/reader_budgets.h"

namespace {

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
