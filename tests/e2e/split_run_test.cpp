// Runs through `qbviewer --headless --process` that take more than one run of the viewer, in a
// HOME of its own; the runs of one viewer each are cases kept as data (case_runs_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "file_bytes.h"
#include "fixture_pdf.h"
#include "scratch_dir.h"
#include "viewer_command.h"

namespace {

using e2e::ViewerRun;

ViewerRun Qbviewer(const qbtest::ScratchDir& home, const std::string& arguments) {
    return e2e::RunViewer(home, arguments);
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

// A headless run prints its own lines only: no warning of the toolkit (a window raised on a
// platform that cannot raise one) and no font loaded (a font database named by a missing
// configuration file would say so), since nobody sees its windows.
TEST(SplitRun, HeadlessRunsPrintOnlyTheirOwnLinesAndLoadNoFonts) {
    qbtest::ScratchDir home;
    qbfixtures::writePdf(qbfixtures::batch(4), home / "statements.pdf");
    qbtest::WriteFileBytes(home / "run.qbrk", "FINDSTRING;STATEMENT \r\nREPORTOPTIONSCURRENT;1 \r\n"
                                              "OUTPUTDIR;" + home / "out" + " \r\n");
    const std::string kOwnLines[] = {"progress: ", "alert: ", "open: ", "list: "};
    for (const char* arguments : {"--headless --process run.qbrk --source statements.pdf",
                                  "--headless --positions --page 2 statements.pdf"}) {
        SCOPED_TRACE(arguments);
        const ViewerRun run =
            e2e::RunViewer(home, arguments, "FONTCONFIG_FILE='" + home / "missing.conf" + "'");
        ASSERT_EQ(run.status, 0) << run.output;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_TRUE(std::any_of(std::begin(kOwnLines), std::end(kOwnLines),
                                    [&](const std::string& own) { return line.starts_with(own); }))
                << line;
        }
    }
}

}  // namespace
