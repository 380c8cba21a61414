// The help page that registration installs tells every mode and token and links to the README's
// section on the parameter file.
#include "cli/help_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/modes.h"

namespace {

using namespace qbviewer::cli;

TEST(HelpPage, TellsEveryModeAndTokenAndLinksToTheParameterFile) {
    const std::string page = HelpPageHtml();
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
    const std::string url = ParameterFileHelpUrl();
    EXPECT_NE(page.find("<a href=\"" + url + "\">"), std::string::npos);
    ASSERT_TRUE(url.starts_with("file:///")) << url;
    ASSERT_TRUE(url.ends_with("/README.md#the-parameter-file")) << url;
    const std::string readme =
        url.substr(7, url.size() - 7 - std::string("#the-parameter-file").size());
    EXPECT_TRUE(std::filesystem::exists(readme)) << readme;
}

}  // namespace
