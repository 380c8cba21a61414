// The help page that registration installs: the file the plug-in opens is a link to the page,
// a page of an earlier version is replaced, and the page tells every mode and token and links to
// the README's section on the parameter file.
#include "cli/help_page.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli/registration.h"
#include "engine/modes.h"
#include "file_bytes.h"
#include "scratch_dir.h"

namespace {

using namespace qbviewer::cli;

class HelpPageTest : public ::testing::Test {
  protected:
    std::string LinkTarget(const std::string& link) {
        char target[4096];
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        return length < 0 ? std::string() : std::string(target, length);
    }

    qbtest::ScratchDir scratch_;
    qbtest::ScopedEnv home_{"HOME", scratch_.path()};
    qbtest::ScopedEnv config_{"XDG_CONFIG_HOME", scratch_ / "config"};
    qbtest::ScopedEnv data_{"XDG_DATA_HOME", scratch_ / "data"};
    qbtest::ScopedEnv registry_{"QB_REGISTRY_FILE", std::nullopt};
    qbtest::ScopedEnv defaults_{"QB_REGISTRY_DEFAULTS", "0"};
};

TEST_F(HelpPageTest, TheHelpFileIsALinkToTheHtmlPageAndAnOldPageIsReplaced) {
    const std::string folder = scratch_ / "data/quirebreak";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/Quirebreak.chm") << "<html>the page of an earlier version</html>";
    std::ofstream(folder + "/Quirebreak.html") << "<html>the page of an earlier version</html>";
    ASSERT_EQ(RegisterPlugin(""), "");
    EXPECT_EQ(LinkTarget(folder + "/Quirebreak.chm"), "Quirebreak.html");
    EXPECT_EQ(qbtest::ReadFileBytes(folder + "/Quirebreak.chm"), HelpPageHtml());
    ASSERT_EQ(RegisterPlugin(""), "") << "a second start changes nothing";
    EXPECT_EQ(qbtest::ReadFileBytes(folder + "/Quirebreak.html"), HelpPageHtml());
}

TEST_F(HelpPageTest, ThePageTellsEveryModeAndTokenAndLinksToTheParameterFile) {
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
