// Runs that meet each other or that the system cuts off, through `qbviewer --headless
// --process`: two processes appending into one output take turns, a file size limit fails the
// save instead of killing the run, and the command line loads exactly the files it names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "file_bytes.h"
#include "fixture_pdf.h"
#include "qbhost/pd/document.h"
#include "scratch_dir.h"
#include "viewer_command.h"
#include "win/path_lock.h"

namespace {

using e2e::ViewerRun;

int PageCount(const std::string& path) {
    auto doc = qbhost::pd::Document::open(path);
    return doc.ok() ? (*doc)->pageCount() : -1;
}

std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Another run holds the output's lock: this one waits, saying so in its note, and appends to
// the file as the other run left it, not as it stood when this run began.
TEST(MeetingRuns, TwoProcessesAppendingIntoOneOutputTakeTurns) {
    qbtest::ScratchDir home;
    qbfixtures::writePdf(qbfixtures::batch(2), home / "statements.pdf");
    std::filesystem::create_directory(home / "out");
    const std::string output = home / "out/st_1.pdf";
    qbfixtures::writePdf(qbfixtures::batch(1), output);
    qbtest::WriteFileBytes(home / "append.qbrk",
                           "FINDSTRING;STATEMENT \r\nPREFIXFILENAME;st_ \r\nOUTPUTDIR;" +
                               home / "out" + " \r\nALWAYSAPPEND;1 \r\n");

    win::PathLock other;
    int osError = 0;
    ASSERT_EQ(other.TryLock(output, osError), win::PathLock::Outcome::Held);
    bool seenWaiting = false;
    const ViewerRun run = e2e::RunViewerWatching(
        home, "--headless --process append.qbrk --source statements.pdf", "",
        [&](const std::string& line) {
            if (seenWaiting || line != "progress: Waiting for file system to write to file: " +
                                           output + ", file in use! 11")
                return;
            seenWaiting = true;
            // The other run's save: three pages in place of the one, then it lets go.
            qbfixtures::writePdf(qbfixtures::batch(3), home / "out/other.tmp");
            std::filesystem::rename(home / "out/other.tmp", output);
            other.Unlock();
        });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(seenWaiting) << run.output;
    EXPECT_EQ(PageCount(output), 3 + 2);
    EXPECT_EQ(FileNames(home / "out"), std::vector<std::string>{"st_1.pdf"}) << "no lock file left";
}

// Past the file size limit the save fails with its alert: the old file stays, no temporary file
// is left, and the run ends with the status of a failed save instead of being killed.
TEST(MeetingRuns, AFileSizeLimitFailsTheSaveAndKeepsTheOldFile) {
    qbtest::ScratchDir home;
    qbfixtures::writePdf(qbfixtures::batch(40), home / "statements.pdf");
    qbtest::WriteFileBytes(home / "one.qbrk", "FINDSTRING;customer1@example.com \r\nOUTPUTDIR;" +
                                                  home / "out" + " \r\n");
    const std::string arguments = "--headless --process one.qbrk --source statements.pdf";
    ASSERT_EQ(e2e::RunViewer(home, arguments).status, 0);
    const std::vector<std::string> outputs = FileNames(home / "out");
    ASSERT_EQ(outputs.size(), 1u);
    const std::string output = home / "out" + "/" + outputs.front();
    ASSERT_GT(std::filesystem::file_size(output), 16u * 1024);
    qbtest::WriteFileBytes(output, "old");

    // 16 blocks of 512 bytes: room for the settings and the reports, not for the output.
    const ViewerRun limited =
        e2e::RunViewer(home, arguments, "sh -c 'ulimit -f 16 && exec \"$0\" \"$@\"'");
    EXPECT_EQ(limited.status, 2) << limited.output;
    EXPECT_NE(limited.output.find("alert: Abort!! Save Error message: "), std::string::npos)
        << limited.output;
    EXPECT_EQ(qbtest::ReadFileBytes(output), "old");
    EXPECT_EQ(FileNames(home / "out"), outputs) << "a temporary file was left";
}

// The parameter file named on the line is the one loaded, also without an extension (the
// dialog would add ".QBRK"); what is no regular file is refused before it is opened.
TEST(MeetingRuns, TheCommandLineLoadsExactlyTheFilesItNames) {
    qbtest::ScratchDir home;
    qbfixtures::writePdf(qbfixtures::batch(4), home / "statements.pdf");
    qbtest::WriteFileBytes(home / "job",
                           "FINDSTRING;STATEMENT \r\nOUTPUTDIR;" + home / "exact" + " \r\n");
    qbtest::WriteFileBytes(home / "job.QBRK",
                           "FINDSTRING;STATEMENT \r\nOUTPUTDIR;" + home / "other" + " \r\n");
    const ViewerRun run = e2e::RunViewer(home, "--headless --process job --source statements.pdf");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(FileNames(home / "exact").size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(home / "other"));

    ASSERT_EQ(mkfifo((home / "fifo.pdf").c_str(), 0600), 0);
    struct Case {
        std::string arguments, message;
    } cases[] = {
        {"--process /dev/zero --source statements.pdf",
         "qbviewer: cannot read the parameter file '/dev/zero': it is not a regular file"},
        {"--process job --source fifo.pdf", "qbviewer: cannot read the source file '" +
                                                home / "fifo.pdf" + "': it is not a regular file"},
    };
    for (const Case& c : cases) {
        const ViewerRun refused = e2e::RunViewer(home, "--headless " + c.arguments);
        EXPECT_EQ(refused.status, 3) << refused.output;
        EXPECT_NE(refused.output.find(c.message), std::string::npos) << refused.output;
    }
}

}  // namespace
