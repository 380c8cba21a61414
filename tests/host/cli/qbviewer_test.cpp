// The qbviewer program end to end with the test plug-in: usage errors stop before anything
// starts, the first start registers the plug-in for its user, questions are answered by the
// --answer policy and every message is printed as "alert: TEXT", shell opens as "open: PATH",
// the status window's progress as "progress: ...", and the exit status follows its order.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "allocator/address_sanitizer.h"
#include "costly_pdf.h"
#include "file_bytes.h"
#include "fixture_pdf.h"
#include "qbviewer_run.h"
#include "scratch_dir.h"

namespace {

using qbtest::RunQbviewer;

class QbviewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WritePdf("two.pdf", 2);
        WritePdf("three.pdf", 3);
    }
    void WritePdf(const std::string& name, int pages) {
        qbfixtures::FixtureDocument fixture;
        for (int n = 1; n <= pages; ++n) {
            qbfixtures::Page page;
            page.texts.push_back({"page" + std::to_string(n) + " alpha", 72, 700});
            fixture.pages.push_back(page);
        }
        qbfixtures::writePdf(fixture, scratch_ / name);
    }
    std::string Script(const std::string& steps) {
        std::string path = scratch_ / "set.qbrk";
        // A setting first, so that the viewer takes the script for a parameter file.
        std::ofstream(path) << "FINDSTRING;script\n" << steps;
        return path;
    }
    static bool Exists(const std::string& path) {
        struct stat info;
        return lstat(path.c_str(), &info) == 0;
    }
    qbtest::ScratchDir scratch_;
    std::string home_ = scratch_.path();
};

TEST_F(QbviewerTest, UsageErrorExitsThreeBeforeAnythingStarts) {
    auto run = RunQbviewer(
        home_, {"--headless", "--process", scratch_ / "missing.qbrk", scratch_ / "two.pdf"});
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("qbviewer: cannot read the parameter file '" +
                           scratch_ / "missing.qbrk" + "': no such file"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(Exists(home_ + "/.local/share/quirebreak")) << "registration ran";

    // A parameter file that sets nothing would run on the last saved settings.
    std::ofstream(scratch_ / "wide.qbrk") << std::string("\xff\xfe" "F\0I\0N\0D\0;\0x\0", 14);
    auto wide = RunQbviewer(
        home_, {"--headless", "--process", scratch_ / "wide.qbrk", scratch_ / "two.pdf"});
    EXPECT_EQ(wide.status, 3);
    EXPECT_NE(wide.err.find("qbviewer: cannot use the parameter file '" + scratch_ / "wide.qbrk" +
                            "': it is UTF-16 text"),
              std::string::npos)
        << wide.err;
    EXPECT_FALSE(Exists(home_ + "/.local/share/quirebreak")) << "registration ran";

    auto help = RunQbviewer(home_, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--process PARAMS"), std::string::npos);
}

TEST_F(QbviewerTest, FirstStartRegistersThePluginForItsUser) {
    auto run =
        RunQbviewer(home_, {"--headless", "--process", Script("INSTALL\n"), scratch_ / "two.pdf"});
    std::string installed = home_ + "/.local/share/quirebreak/Quirebreak.api";
    EXPECT_EQ(run.Lines("alert: "),
              (std::vector<std::string>{"loaded 1 steps", "installed " + installed, "cancelled"}))
        << run.err;
    EXPECT_EQ(run.status, 1) << "nothing was saved";
    std::string registry = qbtest::ReadFileBytes(home_ + "/.config/quirebreak/registry");
    EXPECT_NE(registry.find(installed), std::string::npos) << registry;
    EXPECT_NE(registry.find("\"Local AppData\"=\"" + home_ + "/.local/share\""), std::string::npos)
        << registry;
    EXPECT_TRUE(Exists(home_ + "/.local/share/quirebreak/Quirebreak.chm"));
}

// --defaults registers the plug-in into a private folder of the run's own, which is gone
// afterwards; the user's registry and install folder are not touched.
TEST_F(QbviewerTest, DefaultsRunInAnInstallFolderOfItsOwn) {
    auto run = RunQbviewer(home_, {"--headless", "--defaults", "--process", Script("INSTALL\n"),
                                   scratch_ / "two.pdf"});
    const auto alerts = run.Lines("alert: ");
    ASSERT_EQ(alerts.size(), 3u) << run.err;
    const std::string prefix = "installed " + home_ + "/.cache/quirebreak/tmp/qbviewer-defaults-";
    EXPECT_EQ(alerts[1].rfind(prefix, 0), 0u) << alerts[1];
    EXPECT_TRUE(alerts[1].ends_with("/quirebreak/Quirebreak.api")) << alerts[1];
    EXPECT_FALSE(Exists(alerts[1].substr(10))) << "the run's folder is left behind";
    EXPECT_FALSE(Exists(home_ + "/.config/quirebreak/registry"));
    EXPECT_FALSE(Exists(home_ + "/.local/share/quirebreak"));
}

// Without a private temporary folder a --defaults run does not start, and says which folder.
TEST_F(QbviewerTest, DefaultsWithoutAPrivateTemporaryFolderIsAUsageError) {
    std::ofstream(home_ + "/.cache") << "a file where the cache folder would be";
    auto run = RunQbviewer(home_, {"--headless", "--defaults", "--process", Script("INSTALL\n"),
                                   scratch_ / "two.pdf"});
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("qbviewer: --defaults: cannot make the private temporary folder " +
                           home_ + "/.cache/quirebreak/tmp"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(run.Lines("alert: ").empty()) << run.err;
}

// A crash has a status of its own, also a stack overflow on a worker thread, and removes the
// files recorded for removal; --version prints the version; a run prints nothing about Qt's
// runtime folder; a file that does not open is named once.
TEST_F(QbviewerTest, CrashVersionAndQuietOutput) {
    // A stack overflow too: every thread's handler has a stack of its own. (A sanitizer build
    // reports a segmentation fault itself, with the same status.)
    constexpr bool kSanitizerReportsFaults = QB_ADDRESS_SANITIZER;
    const std::pair<const char*, const char*> crashes[] = {{"abort", "abort"},
                                                           {"segv", "segmentation fault"},
                                                           {"stack", "segmentation fault"},
                                                           {"worker-stack", "segmentation fault"}};
    for (const auto& [how, line] : crashes) {
        const std::string recorded = scratch_ / ".out.pdf.tmp";
        auto crash = RunQbviewer(
            home_, {"--headless", "--process",
                    Script("RECORD;" + recorded + "\nCRASH;" + how + "\n"), scratch_ / "two.pdf"});
        EXPECT_EQ(crash.status, 5) << how << crash.err;
        EXPECT_FALSE(std::filesystem::exists(recorded)) << how;
        if (kSanitizerReportsFaults && std::string(how) != "abort") continue;
        EXPECT_NE(crash.err.find(std::string("qbviewer: crashed: ") + line + "\n"),
                  std::string::npos)
            << how << crash.err;
    }
    auto version = RunQbviewer(home_, {"--version"});
    EXPECT_EQ(version.out, "Quirebreak v4.02\n");
    EXPECT_EQ(version.status, 0);

    std::ofstream(scratch_ / "broken.pdf") << "not a pdf";
    auto broken = RunQbviewer(
        home_, {"--headless", "--process", Script("NOTE;x\n"), scratch_ / "broken.pdf"});
    EXPECT_EQ(broken.status, 2);
    EXPECT_EQ(broken.err.find("QStandardPaths"), std::string::npos) << broken.err;
    const std::string line = "qbviewer: cannot open " + scratch_ / "broken.pdf" + ": ";
    ASSERT_EQ(broken.err.rfind(line, 0), 0u) << broken.err;
    EXPECT_EQ(broken.err.find(scratch_ / "broken.pdf", line.size()), std::string::npos)
        << broken.err;

    // 40 chains of 900 levels, 36,000 deep through all of them: qpdf's recursive page walk
    // would overflow the stack; the file is refused as it opens, saying why.
    const std::string deep = scratch_ / "deep.pdf";
    qbfixtures::writeChainedPageTree(deep, 40, 900);
    auto refused = RunQbviewer(home_, {"--headless", "--process", Script("NOTE;x\n"), deep});
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_EQ(refused.err, "qbviewer: cannot open " + deep +
                               ": its page tree is nested more than 1000 levels deep\n");
}

TEST_F(QbviewerTest, AnswersByPolicyAndPrintsAlertsOpensAndProgress) {
    std::string steps =
        "NOTE;first line\\nsecond line\nASK;Show next highlight\nBOX;Overwrite?\n"
        "MAILLIST\nMODAL\nMAILLIST\nOPEN;/out/report.txt\nPROGRESS;" +
        scratch_ / "two.pdf" +
        "\n"
        "SAVE;" +
        scratch_ / "out.pdf" + "\n";
    struct Case {
        const char* answer;
        std::vector<std::string> alerts;
    } cases[] = {
        {"yes",
         {"loaded 9 steps", "first line second line", "Show next highlight", "answer 1",
          "Overwrite?", "box 6", "Email List to Send", "mail list 1", "modal 2",
          "Email List to Send", "mail list 1", "cancelled"}},
        {"no",
         {"loaded 9 steps", "first line second line", "Show next highlight", "answer 0",
          "Overwrite?", "box 7", "Email List to Send", "mail list 2", "modal 2",
          "Email List to Send", "mail list 2", "cancelled"}},
    };
    for (const Case& c : cases) {
        auto run = RunQbviewer(home_, {"--headless", "--answer", c.answer, "--process",
                                       Script(steps), scratch_ / "two.pdf"});
        EXPECT_EQ(run.Lines("alert: "), c.alerts) << run.err;
        // The confirmation list shows its rows before it is answered, each time it opens.
        const std::vector<std::string> list = {"Email\tFile\tExtract Page Start\tExtract Page End",
                                               "ann@example.org\t/out/a.pdf\t1\t2",
                                               "\t/out/b c.pdf\t3\t3"};
        std::vector<std::string> twice = list;
        twice.insert(twice.end(), list.begin(), list.end());
        EXPECT_EQ(run.Lines("list: "), twice);
        const auto listAt = run.err.find("list: Email\t");
        ASSERT_NE(listAt, std::string::npos);
        EXPECT_LT(run.err.find("alert: Email List to Send"), listAt);
        EXPECT_LT(listAt, run.err.find("alert: mail list"));
        EXPECT_EQ(run.Lines("open: "), std::vector<std::string>{"/out/report.txt"});
        EXPECT_EQ(run.Lines("progress: "),
                  (std::vector<std::string>{scratch_ / "two.pdf pages 1 to 2",
                                            scratch_ / "two.pdf pages 3 to 4"}));
        EXPECT_NE(run.err.find("qbviewer: cancelling the window \"Some options\""),
                  std::string::npos);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(Exists(scratch_ / "out.pdf"));
    }
}

TEST_F(QbviewerTest, SourceOrDocumentInView) {
    std::string steps = Script("SOURCE\n");
    auto inView = RunQbviewer(
        home_, {"--headless", "--process", steps, scratch_ / "three.pdf", scratch_ / "two.pdf"});
    EXPECT_EQ(inView.Lines("alert: ").at(1), "use current 1, filename , pages in view 3")
        << inView.err;

    auto source =
        RunQbviewer(home_, {"--headless", "--process", steps, "--source", scratch_ / "two.pdf"});
    EXPECT_EQ(source.Lines("alert: ").at(1),
              "use current 0, filename " + scratch_ / "two.pdf" + ", pages in view -1")
        << source.err;

    // With the viewer window up (offscreen here) the run goes the same way.
    auto windowed = RunQbviewer(home_, {"--process", steps, scratch_ / "three.pdf"});
    EXPECT_EQ(windowed.Lines("alert: ").at(1), "use current 1, filename , pages in view 3")
        << windowed.err;
    EXPECT_EQ(windowed.status, 1);
}

TEST_F(QbviewerTest, ExitStatusByItsOrder) {
    std::string save = "SAVE;" + scratch_ / "out.pdf" + "\n";
    struct Case {
        std::string steps;
        int status;
    } cases[] = {
        {save, 0},
        {"NOTE;nothing saved\n", 1},
        {"NOTE;Abort!! Error message: page copy failed\n" + save, 2},
        {"BOX;file error! can't write to report\n" + save, 2},
        {"NOTE;(2) Emails sent ok: 1, errors: 1\n" + save, 4},
        {"NOTE;(2) Emails sent ok: 1, errors: 1\n", 4},
        {"NOTE;(2) Emails sent ok: 1, errors: 1\nNOTE;Can't open source file\n", 2},
    };
    for (const Case& c : cases) {
        auto run =
            RunQbviewer(home_, {"--headless", "--process", Script(c.steps), scratch_ / "two.pdf"});
        EXPECT_EQ(run.status, c.status) << c.steps << run.err;
    }
    // A FILE that is no PDF does not open: nothing runs.
    std::ofstream(scratch_ / "broken.pdf") << "not a pdf";
    auto broken =
        RunQbviewer(home_, {"--headless", "--process", Script(save), scratch_ / "broken.pdf"});
    EXPECT_EQ(broken.status, 2) << broken.err;
    EXPECT_TRUE(broken.Lines("alert: ").empty());
}

TEST_F(QbviewerTest, PositionsShowTheAskedPage) {
    auto run =
        RunQbviewer(home_, {"--headless", "--positions", "--page", "2", scratch_ / "two.pdf"});
    EXPECT_EQ(run.Lines("alert: "), (std::vector<std::string>{"positions of page 2", "cancelled"}))
        << run.err;
    EXPECT_EQ(run.Lines("open: "), std::vector<std::string>{"/tmp/page_positions.txt"});
    EXPECT_EQ(run.status, 0);

    auto past =
        RunQbviewer(home_, {"--headless", "--positions", "--page", "3", scratch_ / "two.pdf"});
    EXPECT_EQ(past.status, 3);
    EXPECT_NE(past.err.find("--page 3: " + scratch_ / "two.pdf" + " has 2 page(s)"),
              std::string::npos)
        << past.err;
}

}  // namespace
