// Fixture files are the same bytes at every build, encrypted or not: the fuzz stage's seed PDFs
// are fixtures, and a seed that changes from build to build changes the gating run.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "costly_pdf.h"
#include "file_bytes.h"
#include "fixture_files.h"

namespace {

using qbfixtures::FixtureDocument;
using qbfixtures::Protection;

FixtureDocument protectedBy(Protection protection) {
    FixtureDocument fixture;
    fixture.pages.push_back(qbtest::pageWithLines({"secret"}));
    fixture.bookmarks = {qbfixtures::nestedChain(3)};
    fixture.protection = protection;
    return fixture;
}

struct FixtureCase {
    const char* name;
    std::function<void(const std::string& path)> write;
};

// Two writes of one fixture under two names: qpdf's own /ID takes in the file name and the clock.
TEST(FixtureBytes, AFixtureWrittenTwiceIsTheSameBytes) {
    const FixtureCase cases[] = {
        {"plain", [](const std::string& path) { writePdf(protectedBy(Protection::None), path); }},
        {"owner password",
         [](const std::string& path) {
             writePdf(protectedBy(Protection::OwnerPasswordOnly), path);
         }},
        {"user password",
         [](const std::string& path) { writePdf(protectedBy(Protection::UserPassword), path); }},
        {"multiplying forms",
         [](const std::string& path) { qbfixtures::writeMultiplyingForms(path, 4); }},
    };
    qbtest::ScratchDir dir;
    for (const FixtureCase& fixture : cases) {
        SCOPED_TRACE(fixture.name);
        fixture.write(dir / "first.pdf");
        fixture.write(dir / "second.pdf");
        EXPECT_TRUE(qbtest::ReadFileBytes(dir / "first.pdf") ==
                    qbtest::ReadFileBytes(dir / "second.pdf"))
            << "the two files differ";
    }
}

}  // namespace
