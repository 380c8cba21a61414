// The help page that registration installs tells every mode and token and holds the parameter
// file's section itself: every key of a complete parameter file, and no link out of the page.
#include "cli/help_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/modes.h"

namespace {

using namespace qbviewer::cli;

TEST(HelpPage, TellsEveryModeAndTokenAndEveryKeyOfTheParameterFile) {
    const std::string page = HelpPageHtml();
    ASSERT_NE(page.find("<h1>Quirebreak</h1>"), std::string::npos) << "the page is built in";
    for (const char* mode : kPageExtractModeNames)
        EXPECT_NE(page.find(mode), std::string::npos) << mode;
    for (const char* mode : kFilenameModeNames)
        EXPECT_NE(page.find(mode), std::string::npos) << mode;
    for (const char* token : {"[FILETITLE]",
                              "[EXTRACTTEXT]",
                              "[EXTRACTTEXTDIR]",
                              "[PAGESTART]",
                              "[PAGEEND]",
                              "[PAGESTARTNOMASK]",
                              "[PAGEENDNOMASK]",
                              "[PAGES]",
                              "[TOTALPAGES]",
                              "[POSn,n]",
                              "[YYYY]",
                              "[YY]",
                              "[MM]",
                              "[DD]",
                              "[M]",
                              "[D]",
                              "[hh]",
                              "[mm]",
                              "[ss]",
                              "[DESKTOP]"}) {
        EXPECT_NE(page.find(token), std::string::npos) << token;
    }
    // Keys are searched for only from the setup heading onward, so a key that appears earlier on
    // the page does not count as that section's table row.
    const auto section = page.find("<h2 id=\"setup\">");
    ASSERT_NE(section, std::string::npos);
    // If the sample file cannot be opened, getline fails at once and keys stays 0, so the count
    // check below fails instead of the test passing with nothing checked.
    std::ifstream sample(QB_SAMPLE_PARAMETERS);
    int keys = 0;
    for (std::string line; std::getline(sample, line); ++keys) {
        // The key is the text before the first ';', or the whole line when there is none:
        // "FINDSTRING;script" gives "FINDSTRING".
        const std::string key = line.substr(0, line.find(';'));
        EXPECT_NE(page.find("<td>" + key + "</td>", section), std::string::npos) << key;
    }
    // Each line of the sample is one key, so this count catches a sample that is cut short or has
    // lines added.
    EXPECT_EQ(keys, 58);
    EXPECT_EQ(page.find("href=\"file:"), std::string::npos)
        << "no link into a folder of this machine";
    EXPECT_EQ(page.find("README"), std::string::npos);
}

}  // namespace
