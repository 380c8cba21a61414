// The save and the waits for files: the notes they show, the causes that end a wait, and a
// file that another program holds.
#include "engine/file_waits.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "afx/cfile.h"
#include "dialogs/status_dlg.h"
#include "engine/run_state.h"
#include "engine/viewer_helpers.h"
#include "engine_host.h"
#include "file_bytes.h"

namespace {

// Adds nothing of its own; each test gets the EngineHostTest dialog, host and scratch folder.
class FileWaitTest : public qbtest::EngineHostTest {};

TEST_F(FileWaitTest, FileExistsOnlyForReadableFiles) {
    qbtest::WriteFileBytes(scratch_ / "f.pdf", "x");
    EXPECT_TRUE(FileExists((scratch_ / "f.pdf").c_str()));
    // A folder is readable as a path but is not a file, so it fails like a missing path.
    EXPECT_FALSE(FileExists(scratch_.path().c_str()));
    EXPECT_FALSE(FileExists((scratch_ / "none.pdf").c_str()));
}

TEST_F(FileWaitTest, AFileThatOpensAtOnceEndsTheWaitAfterOnePause) {
    qbtest::WriteFileBytes(scratch_ / "f.pdf", "content");
    const auto start = std::chrono::steady_clock::now();
    dlg.WaitForFileWrite((scratch_ / "f.pdf").c_str());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    // g_fileReady 1 records that the wait ended with the file ready.
    EXPECT_EQ(g_fileReady, 1);
    EXPECT_EQ(qbtest::ReadFileBytes(scratch_ / "f.pdf"), "content") << "the write wait empties nothing";
    dlg.WaitForFileRead((scratch_ / "f.pdf").c_str());
    EXPECT_EQ(g_fileReady, 1);
}

// With a limit of minutes, only a wait that ended at its first pass is over in time.
TEST_F(FileWaitTest, CausesThatCannotClearEndTheWaitAtOnce) {
    qbtest::ScopedEnv limit("QB_FILE_WAIT_SECONDS", "120");
    const auto start = std::chrono::steady_clock::now();
    // A file in a folder that does not exist cannot appear during the wait.
    dlg.WaitForFileWrite((scratch_ / "missing/f.pdf").c_str());
    const std::string denied = scratch_ / "denied.pdf";
    qbtest::WriteFileBytes(denied, "x");
    // EACCES is injected for this path, so both the write wait and the read wait meet a denied
    // open.
    afx::testing::InjectFileOpenError(denied, EACCES);
    dlg.WaitForFileWrite(denied.c_str());
    dlg.WaitForFileRead(denied.c_str());
    afx::testing::ClearInjectedFileOpenErrors();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
    EXPECT_EQ(g_fileReady, 0);
}

// The holder keeps its lock until the wait has tried the file once (it sees the try close the
// file), so the wait must go on past a failed try and end once the lock is gone.
TEST_F(FileWaitTest, AHeldFileIsWaitedForUntilItsHolderLetsGo) {
    qbtest::ScopedEnv limit("QB_FILE_WAIT_SECONDS", "300");
    const std::string held = scratch_ / "held.pdf";
    qbtest::WriteFileBytes(held, "x");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The child takes an exclusive flock and watches the file for a close before it reports
    // through the pipe, so the parent's first try is sure to meet the lock.
    const pid_t holder = fork();
    if (holder == 0) {
        const int fd = open(held.c_str(), O_RDONLY);
        const int watch = inotify_init();
        if (fd < 0 || flock(fd, LOCK_EX) != 0 || watch < 0 ||
            inotify_add_watch(watch, held.c_str(), IN_CLOSE) < 0)
            _exit(1);
        (void)write(ready[1], "1", 1);
        alignas(inotify_event) char events[4096];
        // Blocks until some descriptor of the file is closed, which is the wait's try; the child
        // then exits and its lock goes with it.
        if (read(watch, events, sizeof events) <= 0) _exit(1);
        _exit(0);
    }
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    // A status dialog is needed so that the wait has somewhere to write its note.
    g_pStatusDlg = new CStatusDlg();
    dlg.WaitForFileWrite(held.c_str());
    EXPECT_EQ(g_fileReady, 1);
    EXPECT_EQ(g_pStatusDlg->m_note.str().rfind("Please note that large source pdf's", 0), 0u);
    CloseStatusDialog();
    EXPECT_EQ(g_pStatusDlg, nullptr);
    // A second call, with the pointer already null, must pass as well.
    CloseStatusDialog();
    int status = -1;
    waitpid(holder, &status, 0);
    // Exit status 0 only if the child saw a close event while it held the lock.
    EXPECT_EQ(status, 0) << "the holder saw no try while it held the lock";
    close(ready[0]);
    close(ready[1]);
}

TEST_F(FileWaitTest, TheWaitingNoteNamesThePathAndTheCause) {
    qbtest::ScopedEnv limit("QB_FILE_WAIT_SECONDS", "0.2");
    const std::string held = scratch_ / "held.pdf";
    qbtest::WriteFileBytes(held, "x");
    // EWOULDBLOCK on every open makes the file look held for the whole 0.2 s limit.
    afx::testing::InjectFileOpenError(held, EWOULDBLOCK);
    g_pStatusDlg = new CStatusDlg();
    dlg.WaitForFileRead(held.c_str());
    afx::testing::ClearInjectedFileOpenErrors();
    // The note ends with the path, "file in use!" and the number of the injected error.
    EXPECT_EQ(g_pStatusDlg->m_note.str(), "Waiting for file system to open file: " + held + ", file in use! 11");
    CloseStatusDialog();
}

TEST_F(FileWaitTest, ASaveIntoAHeldFileFailsWithTheSaveAlertAndKeepsTheOldFile) {
    qbtest::ScopedEnv limit("QB_FILE_WAIT_SECONDS", "0.3");
    const std::string held = scratch_ / "held.pdf";
    qbtest::WriteFileBytes(held, "old");
    // flock locks belong to the open file description, so this lock also blocks the save's own
    // descriptor.
    const int fd = open(held.c_str(), O_RDONLY);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    // The lock is this process's own: a second descriptor of it conflicts all the same.
    const std::string source = WriteTextPdf("s.pdf", 1);
    OpenSource(source);
    PDDoc doc = PDDocCreate();
    // Copies the source's single page into the new document, so the save has real content to
    // write.
    PDDocInsertPages(doc, PDBeforeFirstPage, CurrentPDDoc, 0, 1, 0, nullptr, nullptr, nullptr, nullptr);
    ASErrorCode raised = 0;
    // The save reports failure by raising; the handler keeps the error code for the checks below.
    DURING
        dlg.SavePDDoc(doc, held.c_str());
    HANDLER
        raised = ERRORCODE;
    END_HANDLER
    close(fd);
    EXPECT_NE(raised, 0);
    EXPECT_EQ(qbtest::ReadFileBytes(held), "old");
    ASSERT_FALSE(PromptTexts().empty());
    // The last prompt is the save alert, and it names the target path in quotes.
    EXPECT_EQ(PromptTexts().back().rfind("Abort!! Save Error message: ", 0), 0u);
    EXPECT_NE(PromptTexts().back().find("file: '" + held + "'"), std::string::npos);
    PDDocClose(doc);
}

// The reason closes each message: a folder in the output's place is named as such, and a path
// too long for the note line or the error text is shortened in its middle, not at its end.
TEST_F(FileWaitTest, MessagesKeepTheirReasonForAFolderAndForALongPath) {
    qbtest::ScopedEnv limit("QB_FILE_WAIT_SECONDS", "0.2");
    std::string folder = scratch_.path();
    while (folder.size() < 300) folder += "/" + std::string(40, 'd');
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    const std::string longHeld = folder + "/held.pdf";
    const std::string inFolderPlace = scratch_ / "taken.pdf";
    // A folder in the output file's place, a cause that no waiting can clear.
    ASSERT_TRUE(std::filesystem::create_directory(inFolderPlace));
    qbtest::WriteFileBytes(longHeld, "old");
    afx::testing::InjectFileOpenError(longHeld, EWOULDBLOCK);
    const std::string source = WriteTextPdf("s.pdf", 1);
    OpenSource(source);
    struct Case {
        std::string path;
        std::string reason;
    } cases[] = {{inFolderPlace, ": a folder has that name"},
                 {longHeld, ": the file is in use by another program"}};
    for (const Case& c : cases) {
        g_pStatusDlg = new CStatusDlg();
        PDDoc doc = PDDocCreate();
        PDDocInsertPages(doc, PDBeforeFirstPage, CurrentPDDoc, 0, 1, 0, nullptr, nullptr, nullptr,
                         nullptr);
        ASErrorCode raised = 0;
        DURING
        dlg.SavePDDoc(doc, c.path.c_str());
        HANDLER
        raised = ERRORCODE;
        END_HANDLER
        PDDocClose(doc);
        ASSERT_NE(raised, 0) << c.path;
        char error[256] = {};
        ASGetErrorString(raised, error, 255);
        const std::string text = error;
        EXPECT_TRUE(text.ends_with(c.reason)) << text;
        // The first 20 characters of the path must survive, so any shortening falls in the middle.
        EXPECT_EQ(text.rfind("cannot write " + c.path.substr(0, 20), 0), 0u) << text;
        const std::string note = g_pStatusDlg->m_note.str();
        EXPECT_LE(note.size(), 255u);
        // The trailing number is 11 for the injected held-file error and 5 for the folder.
        EXPECT_TRUE(note.ends_with(", file in use! " + std::to_string(c.path == longHeld ? 11 : 5)))
            << note;
        CloseStatusDialog();
    }
    afx::testing::ClearInjectedFileOpenErrors();
    // The failed save leaves the held file's old content in place.
    EXPECT_EQ(qbtest::ReadFileBytes(longHeld), "old");
}

TEST_F(FileWaitTest, OpenAVDocOfAMissingFile) {
    // A missing file answers 0 and shows exactly one prompt that names it; a readable PDF answers
    // 1.
    EXPECT_EQ(OpenAVDoc((scratch_ / "none.pdf").c_str()), 0);
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"Can't open file: " + scratch_ / "none.pdf"}));
    EXPECT_EQ(OpenAVDoc(WriteTextPdf("one.pdf", 1).c_str()), 1);
    CloseCurrentAVDoc();
    // Closing the current view leaves the host with no active document.
    EXPECT_EQ(AVAppGetActiveDoc(), nullptr);
    DoMsgs();
}

}  // namespace
