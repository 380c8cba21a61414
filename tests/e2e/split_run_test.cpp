// A split of a generated batch through `qbviewer --headless --process`, in a HOME of its own:
// the plug-in registers itself, loads the parameter file, splits, reports, and the exit status
// tells the outcome.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_bytes.h"
#include "fixture_pdf.h"
#include "qbhost/pd/document.h"
#include "scratch_dir.h"
#include "viewer_command.h"

namespace {

using e2e::ViewerRun;

ViewerRun Qbviewer(const qbtest::ScratchDir& home, const std::string& arguments) {
    return e2e::RunViewer(home, arguments);
}

TEST(SplitRun, ABatchOfStatementsBecomesOneFilePerStatementWithItsReport) {
    qbtest::ScratchDir home;
    qbfixtures::writePdf(qbfixtures::batch(12), home / "statements.pdf");
    qbtest::WriteFileBytes(home / "split.qbrk",
                           "FINDSTRING;STATEMENT \r\nPREFIXFILENAME;st_ \r\nOUTPUTDIR;" +
                               home / "out" + " \r\nREPORTOPTIONSCURRENT;1 \r\n");
    const ViewerRun run = Qbviewer(home, "--headless --process split.qbrk --source statements.pdf");
    ASSERT_EQ(run.status, 0) << run.output;
    for (int n = 1; n <= 6; ++n) {
        auto doc = qbhost::pd::Document::open(home / ("out/st_" + std::to_string(n) + ".pdf"));
        ASSERT_TRUE(doc.ok()) << n << "\n" << run.output;
        EXPECT_EQ((*doc)->pageCount(), 2);
    }
    const std::string report = qbtest::ReadFileBytes(home / "statements.pdf_report.txt");
    EXPECT_NE(report.find("\t6 PDF file(s)\r\n"), std::string::npos) << report;
    EXPECT_NE(run.output.find("alert: Done! - 6 PDF file(s) output"), std::string::npos)
        << run.output;
}

TEST(SplitRun, NoMatchExitsWithOneAndAMissingParameterFileIsAUsageError) {
    qbtest::ScratchDir home;
    qbfixtures::writePdf(qbfixtures::batch(2), home / "statements.pdf");
    qbtest::WriteFileBytes(home / "split.qbrk",
                           "FINDSTRING;NOWHERE \r\nOUTPUTDIR;" + home / "out" + " \r\n");
    EXPECT_EQ(Qbviewer(home, "--headless --process split.qbrk --source statements.pdf").status, 1);
    EXPECT_EQ(Qbviewer(home, "--headless --process missing.qbrk --source statements.pdf").status,
              3);
}

int CountFiles(const std::string& folder) {
    std::error_code error;
    int count = 0;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); ++it) {
        ++count;
    }
    return count;
}

// Keys that a parameter file leaves out come from the last saved settings, unless --defaults
// starts from the first-start settings; --defaults neither reads nor writes Quirebreak.ini or its
// VirtualStore copy.
TEST(SplitRun, DefaultsStartFromTheFirstStartSettingsAndLeaveTheSavedOnesAlone) {
    qbtest::ScratchDir home;
    qbfixtures::writePdf(qbfixtures::batch(12), home / "statements.pdf");
    const std::string common = "FINDSTRING;STATEMENT \r\nREPORTOPTIONSCURRENT;1 \r\n";
    qbtest::WriteFileBytes(home / "late.qbrk",
                           common + "STARTFROMPAGE;7 \r\nOUTPUTDIR;" + home / "late" + " \r\n");
    qbtest::WriteFileBytes(home / "saved.qbrk", common + "OUTPUTDIR;" + home / "saved" + " \r\n");
    qbtest::WriteFileBytes(home / "fresh.qbrk", common + "OUTPUTDIR;" + home / "fresh" + " \r\n");
    const std::string arguments = " --source statements.pdf";

    ASSERT_EQ(Qbviewer(home, "--headless --process late.qbrk" + arguments).status, 0);
    EXPECT_EQ(CountFiles(home / "late"), 3);
    const std::string ini = home / "data/quirebreak/Quirebreak.ini";
    const std::string saved = qbtest::ReadFileBytes(ini);
    ASSERT_NE(saved.find("STARTFROMPAGE;7 \r\n"), std::string::npos) << saved;

    // Nor the user's VirtualStore copy of it, which a plain run would read first.
    const std::string copyFolder =
        home / "data/VirtualStore/Program Files/Kestrova Software/Quirebreak";
    std::filesystem::create_directories(copyFolder);
    qbtest::WriteFileBytes(copyFolder + "/Quirebreak.ini", saved);
    const ViewerRun fresh =
        Qbviewer(home, "--headless --defaults --process fresh.qbrk" + arguments);
    ASSERT_EQ(fresh.status, 0) << fresh.output;
    EXPECT_EQ(CountFiles(home / "fresh"), 6);
    EXPECT_EQ(qbtest::ReadFileBytes(ini), saved);
    EXPECT_EQ(qbtest::ReadFileBytes(copyFolder + "/Quirebreak.ini"), saved);
    std::filesystem::remove_all(home / "data/VirtualStore");

    ASSERT_EQ(Qbviewer(home, "--headless --process saved.qbrk" + arguments).status, 0);
    EXPECT_EQ(CountFiles(home / "saved"), 3);
}

TEST(SplitRun, ThePositionsPassWritesTheWordsOfThePage) {
    qbtest::ScratchDir home;
    qbfixtures::writePdf(qbfixtures::batch(2), home / "statements.pdf");
    const ViewerRun run = Qbviewer(home, "--headless --positions --page 1 statements.pdf");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("open: " + home / "page_positions.txt"), std::string::npos)
        << run.output;
    const std::string positions = qbtest::ReadFileBytes(home / "page_positions.txt");
    EXPECT_NE(positions.find("STATEMENT           \t50 \t750\r\n"), std::string::npos) << positions;
}

}  // namespace
