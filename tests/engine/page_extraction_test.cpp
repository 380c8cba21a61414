// Page extraction against the in-process host: page ranges with OFFSETFIRST, appending,
// bookmarks, repeated names, e-mail records, save failures and the low-memory reopen; and the
// reports of a small run byte for byte.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "afx/cfile.h"
#include "call_hooks.h"
#include "dialogs/report_options_dlg.h"
#include "dialogs/status_dlg.h"
#include "engine/file_waits.h"
#include "engine/found_texts.h"
#include "engine/modes.h"
#include "engine/output_naming.h"
#include "engine/reports.h"
#include "engine/run_state.h"
#include "engine_host.h"
#include "file_bytes.h"
#include "mail/email_settings_dlg.h"
#include "qbhost/pd/document.h"
#include "small_disk.h"
#include "win/interrupted_files.h"
#include "win/memory_status.h"
#include "win/path_lock.h"
#include "win/ui_automation.h"

namespace {

using qbtest::EngineHostTest;

class ExtractionTest : public EngineHostTest {
  protected:
    void SetUp() override {
        EngineHostTest::SetUp();
        source = WriteTextPdf("source.pdf", 6);
        OpenSource(source);
        std::strcpy(g_szFilenameMode, kFilenameModeNames[e_name_next_word]);
    }
    // Names a range like the matcher does and extracts it.
    short Extract(const char* name, int start, int end) {
        KeepFoundText(g_szBuf, name);
        lStartPage = start;
        lEndPage = end;
        return dlg.ExtractPages(dlg.AquireFilename(g_szBuf), start, end);
    }
    std::string Output(const std::string& name) { return scratch_ / ("extract_" + name + ".pdf"); }

    std::string source;
};

TEST_F(ExtractionTest, OffsetFirstLeavesOutTheFirstPagesOfTheRange) {
    g_nRunOffsetFirst = 2;
    ASSERT_EQ(Extract("A", 0, 4), 1);
    EXPECT_EQ(FirstWords(Output("A")), (std::vector<std::string>{"page3", "page4", "page5"}));
    EXPECT_EQ(g_nOutputFiles, 1);
    EXPECT_EQ(g_nExtracts, 1);
    EXPECT_STREQ(g_szOutPath, "") << "the output buffer is emptied";
    EXPECT_EQ(g_bFirstWord, 1);
}

TEST_F(ExtractionTest, AnOffsetFirstAtTheEndsOfTheIntRange) {
    // The largest offset leaves nothing to copy; the smallest starts the copy at the first page,
    // as any offset below the document's first page does.
    const struct {
        int offset, start, end;
        std::vector<std::string> copied;  // empty: the copy fails
    } cases[] = {
        {INT_MAX, 0, 4, {}},
        {INT_MAX, 4, 5, {}},
        {INT_MIN, 4, 5, {"page1", "page2", "page3", "page4", "page5", "page6"}},
        {-10, 4, 5, {"page1", "page2", "page3", "page4", "page5", "page6"}},
    };
    for (const auto& c : cases) {
        win::automation::ClearRecordedPrompts();
        g_nRunOffsetFirst = c.offset;
        const std::string name = "o" + std::to_string(c.offset) + "_" + std::to_string(c.start);
        DURING
        Extract(name.c_str(), c.start, c.end);
        HANDLER  // the save of a document without pages may fail: the copy's alert came first
            END_HANDLER const bool copyFailed =
                !PromptTexts().empty() &&
                PromptTexts()[0].rfind("Extract Pages Abort!! Error message: ", 0) == 0;
        EXPECT_EQ(copyFailed, c.copied.empty()) << c.offset << " " << c.start;
        if (!c.copied.empty()) {
            EXPECT_EQ(FirstWords(Output(name)), c.copied) << c.offset;
        }
    }
}

TEST_F(ExtractionTest, NoActiveViewOrDocument) {
    host().views().CloseAll();
    EXPECT_EQ(Extract("A", 0, 0), -1);
    EXPECT_FALSE(FileExists(Output("A").c_str()));
}

TEST_F(ExtractionTest, AppendingPutsTheRangeAfterTheExistingPages) {
    dlg.ALWAYSAPPEND = 1;
    Extract("A", 0, 0);
    Extract("A", 3, 4);
    EXPECT_EQ(FirstWords(Output("A")), (std::vector<std::string>{"page1", "page4", "page5"}));
    EXPECT_EQ(AVAppGetActiveDoc(), CurrentAVDoc) << "the source stays the document in view";
}

TEST_F(ExtractionTest, AnExistingOutputThatCannotBeOpenedIsLeftAloneWhenAppending) {
    dlg.ALWAYSAPPEND = 1;
    qbtest::WriteFileBytes(Output("A"), "not a pdf");
    g_nWrittenRep = 40;
    Extract("A", 0, 0);
    EXPECT_EQ(qbtest::ReadFileBytes(Output("A")), "not a pdf");
    EXPECT_EQ(g_nOutputFiles, 0);
    EXPECT_EQ(g_nWrittenRep, 0);
    ASSERT_EQ(PromptTexts().size(), 1u);
    EXPECT_EQ(PromptTexts()[0], "Can't open file: " + Output("A"));
}

TEST_F(ExtractionTest, KeepBookmarksBringsTheBookmarksOfTheCopiedPages) {
    qbfixtures::FixtureDocument fixture;
    for (int n = 1; n <= 4; ++n)
        fixture.pages.push_back(qbtest::PageWithLines({"p" + std::to_string(n)}));
    qbfixtures::Bookmark first;
    first.title = "First";
    qbfixtures::Bookmark third;
    third.title = "Third";
    third.page = 2;
    fixture.bookmarks = {first, third};
    const std::string marked = WritePdf("marked.pdf", fixture);
    host().views().CloseAll();
    OpenSource(marked);
    for (int keep : {0, 1}) {
        dlg.m_bookmarks = keep;
        Extract(keep ? "kept" : "dropped", 2, 3);
        auto doc = qbhost::pd::Document::open(Output(keep ? "kept" : "dropped"));
        ASSERT_TRUE(doc.ok());
        auto outline = (*doc)->outline();
        ASSERT_TRUE(outline.ok());
        ASSERT_EQ((*outline)->children.size(), keep ? 1u : 0u);
        if (keep) {
            EXPECT_EQ((*outline)->children[0].title, "Third");
        }
    }
}

TEST_F(ExtractionTest, ARepeatedNameInTheUniqueModeReplacesTheLastReportLine) {
    dlg.ALWAYSAPPEND = 1;  // the merged range adds only the pages after the earlier range
    lAquireType = e_from_to_nextu_position;
    g_reportOptions.REPORTOPTIONSOUTPUTFOLDER = scratch_.path().c_str();
    ASSERT_TRUE(FormReportPaths(dlg));
    ASSERT_TRUE(CreateReports(dlg));
    Extract("A", 0, 1);
    std::strcpy(g_szLastBuf2, "A");
    Extract("A", 0, 3);
    WriteReportClosingCounts();
    CloseReports();
    EXPECT_EQ(g_nOutputFiles, 1);
    EXPECT_EQ(FirstWords(Output("A")),
              (std::vector<std::string>{"page1", "page2", "page3", "page4"}));
    const std::string report = qbtest::ReadFileBytes(g_szReportTxt);
    EXPECT_EQ(report.find("Page: 1  - 2 "), std::string::npos);
    EXPECT_NE(report.find("Page: 1  - 4 "), std::string::npos);
    EXPECT_NE(report.find("\t1 PDF file(s)\r\n"), std::string::npos);
}

TEST_F(ExtractionTest, EmailRecordsOnePerOutputFile) {
    g_emailSettings.EMAILENABLE = 1;
    g_nRunOffsetFirst = 1;
    Extract("A", 0, 1);
    Extract("B", 2, 3);
    Extract("A", 4, 5);
    ASSERT_EQ(g_nEmailRecords, 2);
    EXPECT_EQ(dlg.m_emailList.m_records[0].outFile, Output("A"));
    EXPECT_EQ(dlg.m_emailList.m_records[0].startPage, 2);
    EXPECT_EQ(dlg.m_emailList.m_records[0].endPage, 6);
    EXPECT_EQ(dlg.m_emailList.m_records[0].matchText, "A");
    EXPECT_EQ(dlg.m_emailList.m_records[1].outFile, Output("B"));

    // Paths longer than the record's old 254 characters are kept whole.
    const std::string deep = scratch_ / std::string(200, 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    dlg.OUTPUTDIR = deep.c_str();
    dlg.PREFIXFILENAME = std::string(60, 'p').c_str();
    Extract("C", 0, 1);
    ASSERT_EQ(g_nEmailRecords, 3);
    EXPECT_GT(dlg.m_emailList.m_records[2].outFile.size(), 254u);
    EXPECT_TRUE(FileExists(dlg.m_emailList.m_records[2].outFile.c_str()));
}

TEST_F(ExtractionTest, ReportLineAndRecordNameTheSavedFileInTheRestOfLineModes) {
    // The path is formed again after the save from the captured line: with [EXTRACTTEXT] in the
    // prefix that gives another name than the one saved.
    std::strcpy(g_szFilenameMode, kFilenameModeNames[e_name_rest_of_line]);
    dlg.PREFIXFILENAME = "[EXTRACTTEXT]_";
    g_emailSettings.EMAILENABLE = 1;
    g_reportOptions.REPORTOPTIONSOUTPUTFOLDER = scratch_.path().c_str();
    ASSERT_TRUE(FormReportPaths(dlg));
    ASSERT_TRUE(CreateReports(dlg));
    std::strcpy(szOutFilenameLine, "Acme Ltd");
    Extract("Word", 0, 1);
    CloseReports();
    const std::string saved = scratch_ / "Word_Acme Ltd.pdf";
    ASSERT_TRUE(FileExists(saved.c_str()));
    EXPECT_NE(qbtest::ReadFileBytes(g_szReportTxt).find("Output file:" + saved + "\r\n"),
              std::string::npos);
    EXPECT_NE(qbtest::ReadFileBytes(g_szReportCsv).find("," + saved + "\r\n"), std::string::npos);
    ASSERT_EQ(g_nEmailRecords, 1);
    EXPECT_EQ(dlg.m_emailList.m_records[0].outFile, saved);
    EXPECT_EQ(g_bNameTaken, 1) << "the path is still formed again for its other effects";
    EXPECT_STREQ(g_szBuf, "Acme Ltd");
}

// The folder that [EXTRACTTEXTDIR] names is made by the save of the file whose path holds it:
// a path formed only for its effects (the matcher's after a find, the second forming after the
// save in the rest-of-line modes) makes none.
TEST_F(ExtractionTest, OnlyTheFolderOfTheSavedPathIsMade) {
    std::strcpy(g_szFilenameMode, kFilenameModeNames[e_name_rest_of_line]);
    dlg.PREFIXFILENAME = "[EXTRACTTEXTDIR]/";
    dlg.AquireFilename("Early");
    std::strcpy(szOutFilenameLine, "Alice_Smith");
    Extract("Alice", 0, 1);
    EXPECT_TRUE(FileExists((scratch_ / "Alice/Alice_Smith.pdf").c_str()));
    std::vector<std::string> folders;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.path()))
        if (entry.is_directory()) folders.push_back(entry.path().filename());
    EXPECT_EQ(folders, std::vector<std::string>{"Alice"});
    // A range that is not saved makes no folder either.
    g_nRunOffsetFirst = 5;
    std::strcpy(szOutFilenameLine, "Bob_Jones");
    Extract("Bob", 0, 1);
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "Bob"));
}

// The token's folder is made for a file whose folder resolves to it, however the path spells
// that folder: with a second separator, with ".", or left and come back to.
TEST_F(ExtractionTest, TheTokenFolderIsMadeWhereverThePathResolvesToIt) {
    qbtest::ScopedEnv limit("QB_FILE_WAIT_SECONDS", "1");
    for (const char* prefix : {"[EXTRACTTEXTDIR]//", "[EXTRACTTEXTDIR]/./", "[EXTRACTTEXTDIR]\\/",
                               "[EXTRACTTEXTDIR]/../[EXTRACTTEXTDIR]/"}) {
        SCOPED_TRACE(prefix);
        std::filesystem::remove_all(scratch_ / "Alpha");
        win::automation::ClearRecordedPrompts();
        dlg.PREFIXFILENAME = prefix;
        ASErrorCode raised = 0;
        DURING
        Extract("Alpha", 0, 0);
        HANDLER
        raised = ERRORCODE;
        END_HANDLER
        EXPECT_EQ(raised, 0);
        EXPECT_EQ(PromptTexts(), std::vector<std::string>{});
        EXPECT_TRUE(FileExists((scratch_ / "Alpha/Alpha.pdf").c_str()));
    }
}

// An appending range whose folder the path's text names, and which does not exist yet, is saved
// under the output's lock: the folder is made first, so another appender finds the lock busy
// while the range is extracted.
TEST_F(ExtractionTest, AnAppendingRangeIntoANewFolderHoldsTheLock) {
    int argc = 0;
    QCoreApplication application(argc, nullptr);  // for the extraction's message dispatch
    std::strcpy(g_szFilenameMode, kFilenameModeNames[e_name_rest_of_line]);
    dlg.PREFIXFILENAME = "[EXTRACTTEXTDIR]/";
    dlg.ALWAYSAPPEND = 1;
    dlg.AquireFilename("Early");
    std::strcpy(szOutFilenameLine, "Alice_Smith");
    const std::string output = scratch_ / "Alice/Alice_Smith.pdf";
    std::optional<win::PathLock::Outcome> anotherAppender;
    QTimer::singleShot(0, [&] {
        win::PathLock lock;
        int osError = 0;
        anotherAppender = lock.TryLock(output, osError);
    });
    Extract("Alice", 0, 1);
    ASSERT_TRUE(anotherAppender.has_value()) << "the extraction dispatched no message";
    EXPECT_EQ(*anotherAppender, win::PathLock::Outcome::Busy);
    EXPECT_EQ(FirstWords(output), (std::vector<std::string>{"page1", "page2"}));
}

// Ends of a run by a signal: the run's reports made, and the extraction run in a child process
// that ends by SIGTERM where the test raises it.
class EndingSignalTest : public ExtractionTest {
  protected:
    void SetUp() override {
        ExtractionTest::SetUp();
        g_reportOptions.REPORTOPTIONSOUTPUTFOLDER = scratch_.path().c_str();
        dlg.FILENAME = source.c_str();
        ASSERT_TRUE(FormReportPaths(dlg));
        ASSERT_TRUE(CreateReports(dlg));
        std::fflush(rep);
        std::fflush(g_csv);
        ASSERT_EQ(pipe(said_), 0);
    }
    void TearDown() override {
        close(said_[0]);
        close(said_[1]);
        ExtractionTest::TearDown();
    }
    // Runs `body` in a child with the ending signals' handler and a message loop; `onMessages`
    // runs at every dispatch of the thread's messages. Answers the child's wait status.
    int StatusOfChild(const std::function<void()>& body, const std::function<void()>& onMessages) {
        const pid_t child = fork();
        if (child == 0) {
            win::interrupted::RemoveFilesOnSignals();
            int argc = 0;
            QCoreApplication application(argc, nullptr);
            QTimer everyDispatch;
            QObject::connect(&everyDispatch, &QTimer::timeout, onMessages);
            everyDispatch.start(0);
            body();
            _exit(0);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        return status;
    }
    // What the child said (Say), read once it has ended; the next child starts afresh.
    std::string Said() {
        close(said_[1]);
        std::string text;
        char byte;
        while (read(said_[0], &byte, 1) == 1) text += byte;
        close(said_[0]);
        EXPECT_EQ(pipe(said_), 0);
        return text;
    }
    void Say(char byte) { (void)!write(said_[1], &byte, 1); }
    static bool ReportsName(const std::string& output) {
        return qbtest::ReadFileBytes(g_szReportTxt).find(output) != std::string::npos &&
               qbtest::ReadFileBytes(g_szReportCsv).find(output) != std::string::npos;
    }
    // The files the run left in the scratch folder, but for the source and the reports: a file
    // whose name begins with a dot is a temporary or lock file left behind.
    std::vector<std::string> FilesLeft() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch_.path())) {
            const std::string name = entry.path().filename();
            if (entry.path() != source && entry.path() != g_szReportTxt &&
                entry.path() != g_szReportCsv)
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    int said_[2] = {-1, -1};
};

// A signal while the range's file waits for another program to let go of it ends the run then,
// not when the wait would end (many minutes; the test's time limit is the ceiling): the earlier
// range keeps its file and lines, the held file is left as it was and gets no line.
TEST_F(EndingSignalTest, ASignalDuringTheWaitToWriteEndsTheRunAtOnce) {
    qbtest::ScopedEnv limit("QB_FILE_WAIT_SECONDS", "3600");
    const std::string held = Output("B");
    qbtest::WriteFileBytes(held, "old");
    const int status = StatusOfChild(
        [&] {
            g_pStatusDlg = new CStatusDlg();  // for the wait's note
            Extract("A", 0, 1);
            const int holder = open(held.c_str(), O_RDONLY);
            if (holder < 0 || flock(holder, LOCK_EX) != 0) _exit(1);
            Extract("B", 2, 3);
        },
        [] {
            if (g_pStatusDlg &&
                g_pStatusDlg->m_note.str().starts_with("Waiting for file system to write"))
                raise(SIGTERM);
        });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(FirstWords(Output("A")), (std::vector<std::string>{"page1", "page2"}));
    EXPECT_TRUE(ReportsName(Output("A")));
    EXPECT_EQ(qbtest::ReadFileBytes(held), "old");
    EXPECT_FALSE(ReportsName(held));
    EXPECT_EQ(FilesLeft(), (std::vector<std::string>{"extract_A.pdf", "extract_B.pdf"}));
}

// A signal that arrives once the range's file is in place, while the wait to read it back waits
// for a file in use (as long as the wait allows, many minutes), ends that wait; the range's
// report lines are written, then the process ends by it, with the file and its lines. The
// signal came before the lines, not at the dispatch after them.
TEST_F(EndingSignalTest, ASignalOnceTheFileIsInPlaceEndsTheReadWaitAndWaitsForTheLines) {
    qbtest::ScopedEnv limit("QB_FILE_WAIT_SECONDS", "3600");
    const std::string output = Output("A");
    afx::testing::InjectFileOpenError(output, EWOULDBLOCK);  // only the read wait opens it
    const int status = StatusOfChild([&] { Extract("A", 0, 1); },
                                     [&] {
                                         static bool raised = false;
                                         if (raised || !std::filesystem::exists(output)) return;
                                         raised = true;
                                         Say(ReportsName(output) ? 'L' : 'B');
                                         raise(SIGTERM);
                                     });
    afx::testing::ClearInjectedFileOpenErrors();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(Said(), "B") << "the signal did not come between the file and its lines";
    EXPECT_EQ(FirstWords(output), (std::vector<std::string>{"page1", "page2"}));
    EXPECT_TRUE(ReportsName(output)) << "the saved file has no report lines";
}

// The alerts of a range are shown outside any hold on ending signals: a signal while one is up
// ends the process at once, not when someone presses OK (the alert's answer would say so).
TEST_F(EndingSignalTest, ASignalDuringARangesAlertEndsTheProcessAtOnce) {
    const struct {
        const char* what;
        std::function<void()> fault;
    } cases[] = {
        {"a failed save", [&] { dlg.OUTPUTDIR = (scratch_ / "missing").c_str(); }},
        {"a failed report write",
         [&] {
             std::fclose(g_csv);
             g_csv = std::fopen("/dev/full", "wb");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int status = StatusOfChild(
            [&] {
                c.fault();
                win::automation::SetPresenter(win::automation::PromptKind::HostAlert,
                                              [&](const win::automation::PromptRequest&) {
                                                  raise(SIGTERM);
                                                  Say('A');  // answered: the signal was held
                                                  return win::automation::PromptAnswer{.answer = 1, .text = {}};
                                              });
                DURING
                Extract("A", 0, 1);
                HANDLER
                END_HANDLER
            },
            [] {});
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        EXPECT_EQ(Said(), "");
    }
}

// A path whose folders leave no room for the file's name within 1023 bytes is never cut into a
// folder: the range is skipped with the reason, and the run goes on with the next one.
TEST_F(ExtractionTest, FoldersTooLongForThePathFailTheRangeAndTheRunGoesOn) {
    std::string folder = scratch_.path();  // 1016 bytes, in folders of at most 200
    while (folder.size() < 1016) {
        const std::size_t room = 1016 - folder.size();
        folder += "/" + std::string(room > 202 ? 200 : room - 1, 'd');
    }
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    dlg.OUTPUTDIR = folder.c_str();
    dlg.PREFIXFILENAME = "[EXTRACTTEXTDIR]\\";
    const std::size_t alerts = PromptTexts().size();
    EXPECT_EQ(Extract("Acme", 0, 1), 1);
    ASSERT_EQ(PromptTexts().size(), alerts + 1);
    EXPECT_EQ(PromptTexts().back(),
              "Abort!! Can't name the output file of pages 1 to 2: its folder '" + folder +
                  "/Acme' leaves no room for a file name in a path of 1023 bytes");
    EXPECT_EQ(g_nOutputFiles, 0);
    EXPECT_FALSE(std::filesystem::exists(folder + "/Acme"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 0u) << "nothing saved beside the folders";
    // A prefix without the folder fits: the file's name is shortened instead.
    dlg.PREFIXFILENAME = "x";
    Extract("Acme", 2, 3);
    EXPECT_EQ(g_nOutputFiles, 1);
    EXPECT_TRUE(FileExists((folder + "/Ac.pdf").c_str())) << folder.size();
    // So does a folder that the postfix names, in any filename mode.
    const std::string outputDir = "/" + std::string(1012, 'o');
    dlg.OUTPUTDIR = outputDir.c_str();
    dlg.PREFIXFILENAME = "";
    dlg.POSTFIXFILENAME = "\xffPDF/";
    std::strcpy(g_szFilenameMode, kFilenameModeNames[e_name_page_start]);
    EXPECT_EQ(Extract("Acme", 4, 4), 1);
    EXPECT_EQ(PromptTexts().back(),
              "Abort!! Can't name the output file of pages 5 to 5: its folder '" + outputDir +
                  "/5\xffPDF' leaves no room for a file name in a path of 1023 bytes");
    EXPECT_EQ(g_nOutputFiles, 1);
}

TEST_F(ExtractionTest, ANameAtOrPastTheFileSystemsLimitIsSavedAndReportedAsShortened) {
    g_emailSettings.EMAILENABLE = 1;
    g_reportOptions.REPORTOPTIONSOUTPUTFOLDER = scratch_.path().c_str();
    ASSERT_TRUE(FormReportPaths(dlg));
    ASSERT_TRUE(CreateReports(dlg));
    const auto limit = static_cast<std::size_t>(pathconf(scratch_.path().c_str(), _PC_NAME_MAX));
    const std::size_t lengths[] = {limit - 19, limit - 12, 254};  // names of limit-7, limit, more
    std::vector<std::string> saved;
    for (std::size_t length : lengths) {
        Extract(std::string(length, 'n').c_str(), 0, 0);
        // The prefix gives up its characters before the name text does.
        saved.push_back(scratch_ / (length <= limit - 12
                                        ? "extract_" + std::string(length, 'n') + ".pdf"
                                        : std::string(limit - 4, 'n') + ".pdf"));
        EXPECT_TRUE(FileExists(saved.back().c_str())) << length;
    }
    CloseReports();
    EXPECT_EQ(g_nOutputFiles, 3);
    const std::string report = qbtest::ReadFileBytes(g_szReportTxt);
    for (const std::string& path : saved)
        EXPECT_NE(report.find("Output file:" + path + "\r\n"), std::string::npos) << path;
    ASSERT_EQ(g_nEmailRecords, 3);
    EXPECT_EQ(dlg.m_emailList.m_records[2].outFile, saved[2]);
}

// A name is shortened only into a path that no other name of the run has: where the cut would
// make two different names one file, the later range is refused with the reason; names that are
// the same before the cut still go into one file.
TEST_F(ExtractionTest, ShortenedNamesNeverMergeOutputs) {
    const std::string cjk = "\xe4\xb8\xad";  // one character of three bytes
    auto repeat = [](const std::string& text, std::size_t times) {
        std::string out;
        while (times-- > 0) out += text;
        return out;
    };
    const std::size_t room = 17;  // bytes left for the file's name by the long folder
    std::string longFolder = scratch_.path();
    while (longFolder.size() < 1023 - room - 1) {
        const std::size_t left = 1023 - room - 1 - longFolder.size();
        longFolder += "/" + std::string(left > 202 ? 200 : left - 1, 'd');
    }
    ASSERT_TRUE(std::filesystem::create_directories(longFolder));
    const struct {
        const char* what;
        std::string outputDir;
        std::string prefix;
        std::vector<std::string> names;
        std::vector<std::string> files;  // the files saved, in the output folder
        std::size_t refused;
    } cases[] = {
        {"a long folder", longFolder, "prefix_long_name_", {"one", "two", "three"},
         {"prefix_lonone.pdf", "prefix_lontwo.pdf", "prefix_lthree.pdf"}, 0},
        {"a prefix of 100,000 characters", scratch_ / "p", std::string(100000, 'p'),
         {"one", "two", "three"},
         {std::string(248, 'p') + "one.pdf", std::string(248, 'p') + "two.pdf",
          std::string(246, 'p') + "three.pdf"},
         0},
        {"names of 85 and 110 characters", scratch_ / "c", "extract_",
         {repeat(cjk, 85), repeat(cjk, 110), repeat(cjk, 110)}, {repeat(cjk, 83) + ".pdf"}, 2},
        {"a short name equal to a shortened one", scratch_ / "s", "",
         {repeat(cjk, 90), repeat(cjk, 83)}, {repeat(cjk, 83) + ".pdf"}, 1},
        {"one name twice", scratch_ / "t", "", {repeat(cjk, 90), repeat(cjk, 90)},
         {repeat(cjk, 83) + ".pdf"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetRunStateForProcessFile();
        std::filesystem::create_directories(c.outputDir);
        dlg.OUTPUTDIR = c.outputDir.c_str();
        dlg.PREFIXFILENAME = c.prefix.c_str();
        win::automation::ClearRecordedPrompts();
        for (std::size_t i = 0; i < c.names.size(); ++i)
            Extract(c.names[i].c_str(), static_cast<int>(i), static_cast<int>(i));
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(c.outputDir))
            if (entry.is_regular_file()) files.push_back(entry.path().filename());
        std::sort(files.begin(), files.end());
        std::vector<std::string> expected = c.files;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files, expected);
        EXPECT_EQ(g_nOutputFiles, static_cast<int>(c.names.size() - c.refused));
        ASSERT_EQ(PromptTexts().size(), c.refused);
        for (const std::string& prompt : PromptTexts())
            EXPECT_EQ(prompt.rfind("Abort!! Can't name the output file of pages ", 0), 0u) << prompt;
    }
}

// A folder that a name of dots would form is left out with its separator: the report names the
// path of the file that was saved.
TEST_F(ExtractionTest, TheReportNamesTheFileSavedForANameOfDots) {
    g_reportOptions.REPORTOPTIONSOUTPUTFOLDER = scratch_.path().c_str();
    ASSERT_TRUE(FormReportPaths(dlg));
    ASSERT_TRUE(CreateReports(dlg));
    dlg.OUTPUTDIR = (scratch_ / "dots").c_str();
    std::filesystem::create_directories(scratch_ / "dots");
    dlg.PREFIXFILENAME = "[EXTRACTTEXTDIR]/";
    Extract(".", 0, 0);
    CloseReports();
    const std::string saved = scratch_ / "dots/..pdf";
    EXPECT_TRUE(FileExists(saved.c_str()));
    EXPECT_NE(qbtest::ReadFileBytes(g_szReportTxt).find("\tOutput file:" + saved + "\r\n"), std::string::npos)
        << qbtest::ReadFileBytes(g_szReportTxt);
    EXPECT_NE(qbtest::ReadFileBytes(g_szReportCsv).find("," + saved + "\r\n"), std::string::npos);
}

TEST_F(ExtractionTest, ReportLineAndRecordShowThePagesThatWereCopied) {
    // A range that runs past the source's last page (a page-to setting beyond the end) copies
    // what the source has.
    g_emailSettings.EMAILENABLE = 1;
    g_reportOptions.REPORTOPTIONSOUTPUTFOLDER = scratch_.path().c_str();
    ASSERT_TRUE(FormReportPaths(dlg));
    ASSERT_TRUE(CreateReports(dlg));
    g_nRunOffsetFirst = 1;
    Extract("A", 3, 11);
    CloseReports();
    EXPECT_EQ(FirstWords(Output("A")), (std::vector<std::string>{"page5", "page6"}));
    EXPECT_NE(qbtest::ReadFileBytes(g_szReportTxt).find("Page: 5  - 6 \t"), std::string::npos);
    EXPECT_NE(qbtest::ReadFileBytes(g_szReportCsv).find("\r\n5 ,6 ,"), std::string::npos);
    ASSERT_EQ(g_nEmailRecords, 1);
    EXPECT_EQ(dlg.m_emailList.m_records[0].startPage, 5);
    EXPECT_EQ(dlg.m_emailList.m_records[0].endPage, 6);
}

TEST_F(ExtractionTest, ARangeThatRemovingTheFirstPagesEmptiesIsNotSaved) {
    // A count of -3 is the host's "all pages": it must not copy the whole source either. A range
    // that lies wholly past the source's last page (page-to beyond the end, the start moved past
    // it) has no page either.
    const struct {
        int offsetFirst;
        int start;
        int end;
    } cases[] = {{2, 0, 1}, {4, 0, 0}, {3, 2, 3}, {2, 5, 9}, {0, 6, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offsetFirst);
        qbtest::WriteFileBytes(Output("A"), "earlier output");
        g_nRunOffsetFirst = c.offsetFirst;
        const std::size_t alerts = PromptTexts().size();
        EXPECT_EQ(Extract("A", c.start, c.end), 1);
        ASSERT_EQ(PromptTexts().size(), alerts + 1);
        EXPECT_EQ(PromptTexts().back().rfind("Extract Pages Abort!! Error message: ", 0), 0u)
            << PromptTexts().back();
        EXPECT_EQ(qbtest::ReadFileBytes(Output("A")), "earlier output")
            << "no empty document replaces it";
        EXPECT_EQ(g_nOutputFiles, 0);
        EXPECT_EQ(g_nExtracts, 0);
    }
    // The run goes on with the next range.
    g_nRunOffsetFirst = 0;
    Extract("B", 2, 3);
    EXPECT_EQ(FirstWords(Output("B")), (std::vector<std::string>{"page3", "page4"}));
    EXPECT_EQ(g_nOutputFiles, 1);

    // Appending to a file that already has pages still saves it, with its pages.
    dlg.ALWAYSAPPEND = 1;
    g_nRunOffsetFirst = 2;
    Extract("B", 0, 1);
    EXPECT_EQ(FirstWords(Output("B")), (std::vector<std::string>{"page3", "page4"}));
    EXPECT_EQ(g_nOutputFiles, 2);
}

TEST_F(ExtractionTest, ASaveThatFailsRaisesToTheCallerAndWritesNothing) {
    // The alert says why: a folder that is not there, or a part of the path that is a file.
    qbtest::ScopedEnv limit("QB_FILE_WAIT_SECONDS", "1");
    qbtest::WriteFileBytes(scratch_ / "plain", "a file");
    const struct {
        std::string outputDir;
        std::string reason;
    } cases[] = {
        {scratch_ / "missing", "its folder does not exist"},
        {scratch_ / "plain", "'" + scratch_ / "plain" + "' is a file, not a folder"},
        {scratch_ / "plain/sub", "'" + scratch_ / "plain" + "' is a file, not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outputDir);
        win::automation::ClearRecordedPrompts();
        dlg.OUTPUTDIR = c.outputDir.c_str();
        ASErrorCode raised = 0;
        DURING
        Extract("A", 0, 0);
        HANDLER
        raised = ERRORCODE;
        END_HANDLER
        EXPECT_NE(raised, 0);
        EXPECT_EQ(g_nOutputFiles, 0);
        ASSERT_EQ(PromptTexts().size(), 1u);
        const std::string path = c.outputDir + "/extract_A.pdf";
        EXPECT_EQ(PromptTexts()[0], "Abort!! Save Error message: cannot write " + path + ": " +
                                        c.reason + ", file: '" + path + "'");
    }
}

TEST_F(ExtractionTest, LowMemoryOnALargeSourceClosesAndReopensIt) {
    // The plug-in's document-opened handler sets the flag the reopen waits for.
    ASCallback opened = ASCallbackCreate(
        testExtension(), +[](AVDoc, ASErrorCode, void*) { g_docOpened = 1; });
    AVAppRegisterNotification(AVDocDidOpenNSEL, testExtension(), opened, nullptr);
    win::testing::SetAvailablePhysicalMemory(39ull << 20);
    g_nPages = 1001;
    g_nExtractsSinceReopen = 100;
    const AVDoc before = CurrentAVDoc;
    ASSERT_EQ(Extract("A", 0, 0), 1);
    win::testing::SetAvailablePhysicalMemory(std::nullopt);
    EXPECT_NE(CurrentAVDoc, before);
    EXPECT_EQ(CurrentAVDoc, AVAppGetActiveDoc());
    EXPECT_EQ(g_nExtractsSinceReopen, 1);
    EXPECT_EQ(g_docOpened, 1);
    Extract("B", 1, 1);
    EXPECT_EQ(g_nExtractsSinceReopen, 2);
    EXPECT_EQ(FirstWords(Output("B")), (std::vector<std::string>{"page2"}));
}

// The reports of a small run, byte for byte against golden files (the date, the time and the
// scratch folder masked).

TEST_F(ExtractionTest, ReportsOfASmallRunAsTheGoldenFiles) {
    g_reportOptions.REPORTOPTIONSOUTPUTFOLDER = scratch_.path().c_str();
    dlg.FINDSTRING = "page";
    dlg.FILENAME =
        "/documents/statements/source-of-a-small-run.pdf";  // the report names come from it
    ASSERT_TRUE(FormReportPaths(dlg));
    EXPECT_EQ(std::string(g_szReportTxt), scratch_ / "source-of-a-small-run_report.txt");
    ASSERT_TRUE(CreateReports(dlg));
    Extract("abc", 0, 2);
    Extract("Acme, \"Ltd\"", 3, 5);
    WriteReportClosingCounts();
    CloseReports();
    EXPECT_EQ(qbtest::MaskedReport(qbtest::ReadFileBytes(g_szReportTxt), scratch_.path()),
              qbtest::ReadFileBytes(qbtest::TestDataPath("reports/small_run_report.txt")));
    EXPECT_EQ(qbtest::MaskedReport(qbtest::ReadFileBytes(g_szReportCsv), scratch_.path()),
              qbtest::ReadFileBytes(qbtest::TestDataPath("reports/small_run_report.csv")));
}

// The name column of both reports and the source line are 30 characters wide, counted in
// characters of UTF-8: a name with accents is padded like one without.
TEST_F(ExtractionTest, ReportColumnsArePaddedByCharactersAndShowControls) {
    std::string accented30;
    for (int i = 0; i < 30; ++i) accented30 += "\xc3\xa9";
    const struct {
        std::string name;
        std::size_t spaces;
        std::string shown;  // when it differs from the name
    } cases[] = {
        {"abc", 27, ""},
        {"Zo\xc3\xab M\xc3\xbcller", 20, ""},
        {accented30, 0, ""},
        {std::string(31, 'x'), 0, ""},
        // SOH, BEL, ESC and DEL as their control pictures; C1 and format characters as U+FFFD.
        {"a\x01" "b\x07" "c\x1b" "d\x7f", 22,
         "a\xe2\x90\x81" "b\xe2\x90\x87" "c\xe2\x90\x9b" "d\xe2\x90\xa1"},
        {"x\xc2\x85y\xe2\x80\xaez", 25, "x\xef\xbf\xbdy\xef\xbf\xbdz"},
    };
    g_reportOptions.REPORTOPTIONSOUTPUTFOLDER = scratch_.path().c_str();
    dlg.FILENAME = "/in/R\xc3\xa9sum\xc3\xa9.pdf";
    ASSERT_TRUE(FormReportPaths(dlg));
    ASSERT_TRUE(CreateReports(dlg));
    for (const auto& c : cases) WriteReportLines(1, 2, c.name.c_str(), "/out/x.pdf", false);
    CloseReports();
    const std::string text = qbtest::ReadFileBytes(g_szReportTxt);
    const std::string csv = qbtest::ReadFileBytes(g_szReportCsv);
    EXPECT_NE(
        text.find("\tPDF Filename: /in/R\xc3\xa9sum\xc3\xa9.pdf" + std::string(16, ' ') + "\r\n"),
        std::string::npos)
        << text;
    EXPECT_NE(
        csv.find("PDF Filename:,/in/R\xc3\xa9sum\xc3\xa9.pdf" + std::string(16, ' ') + "\r\n"),
        std::string::npos)
        << csv;
    for (const auto& c : cases) {
        const std::string padded = (c.shown.empty() ? c.name : c.shown) + std::string(c.spaces, ' ');
        EXPECT_NE(text.find("Page: 1  - 2 \t" + padded + "\tOutput file:/out/x.pdf\r\n"),
                  std::string::npos)
            << c.name;
        EXPECT_NE(csv.find("1 ,2 ," + padded + ",/out/x.pdf\r\n"), std::string::npos) << c.name;
    }
}

TEST_F(ExtractionTest, ReportsThatAreOffGoToTheNullDevice) {
    g_reportOptions.REPORTOPTIONSTXT = 0;
    g_reportOptions.REPORTOPTIONSCSV = 0;
    qbtest::ScopedEnv tmp("TMPDIR", scratch_.path());
    ASSERT_TRUE(FormReportPaths(dlg));
    EXPECT_STREQ(g_szReportTxt, "nul");
    EXPECT_EQ(g_reportOptions.REPORTOPTIONSOUTPUTFOLDER.str(), scratch_.path() + "/");
    ASSERT_TRUE(CreateReports(dlg));
    Extract("A", 0, 0);
    WriteReportClosingCounts();
    CloseReports();
    EXPECT_FALSE(FileExists("nul"));
    struct stat st {};
    EXPECT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(ExtractionTest, ReportPathsBesideTheSourceOrInTheFolder) {
    g_reportOptions.REPORTOPTIONSCURRENT = 1;
    g_reportOptions.REPORTOPTIONSOUTPUTFOLDER = "/elsewhere";
    ASSERT_TRUE(FormReportPaths(dlg));
    EXPECT_EQ(std::string(g_szReportTxt), source + "_report.txt");
    g_reportOptions.REPORTOPTIONSCURRENT = 0;
    g_reportOptions.REPORTOPTIONSOUTPUTFOLDER = "/";  // one character: beside the source
    ASSERT_TRUE(FormReportPaths(dlg));
    EXPECT_EQ(std::string(g_szReportCsv), source + "_report.csv");
    g_reportOptions.REPORTOPTIONSOUTPUTFOLDER = std::string(300, 'f').c_str();
    EXPECT_FALSE(FormReportPaths(dlg));
}

TEST_F(ExtractionTest, AReportThatCannotBeCreatedEndsWithTheMessage) {
    g_reportOptions.REPORTOPTIONSOUTPUTFOLDER = (scratch_ / "missing").c_str();
    ASSERT_TRUE(FormReportPaths(dlg));
    EXPECT_FALSE(CreateReports(dlg));
    ASSERT_EQ(PromptTexts().size(), 1u);
    EXPECT_EQ(PromptTexts()[0],
              "file error! can't write to report file: " + scratch_ / "missing/source_report.txt");
}

// On a full disk a save fails with the save alert and raises; an earlier good output of the same
// name is kept, and nothing is counted or reported for the range.
TEST_F(ExtractionTest, AFullDiskKeepsTheEarlierOutputAndCountsNothing) {
    qbtest::ScopedEnv limit("QB_FILE_WAIT_SECONDS", "1");
    qbtest::SmallDisk disk(64 * 1024);
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    dlg.OUTPUTDIR = disk.path().c_str();
    const std::string earlier = disk / "extract_A.pdf";
    qbtest::WriteFileBytes(earlier, "an earlier output");
    disk.fill("filler");
    ASErrorCode raised = 0;
    DURING
    Extract("A", 0, 5);
    HANDLER
    raised = ERRORCODE;
    END_HANDLER
    EXPECT_NE(raised, 0);
    EXPECT_EQ(qbtest::ReadFileBytes(earlier), "an earlier output");
    EXPECT_EQ(g_nOutputFiles, 0);
    ASSERT_EQ(PromptTexts().size(), 1u);
    EXPECT_EQ(PromptTexts()[0].rfind("Abort!! Save Error message: ", 0), 0u) << PromptTexts()[0];
    EXPECT_NE(PromptTexts()[0].find(std::strerror(ENOSPC)), std::string::npos) << PromptTexts()[0];
}

// A save whose folder fails to sync after the rename: the file is saved, so the range gets its
// report line and counts, and the alert says what failed instead of a failed save.
TEST_F(ExtractionTest, AFolderThatFailsToSyncAfterTheSaveIsReportedAsSuch) {
    g_reportOptions.REPORTOPTIONSOUTPUTFOLDER = scratch_.path().c_str();
    dlg.FILENAME = source.c_str();
    ASSERT_TRUE(FormReportPaths(dlg));
    ASSERT_TRUE(CreateReports(dlg));
    {
        const qbtest::ScopedCallHooks folderSyncFails({.fsync = [](int fd) {
            struct stat st {};
            if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
                errno = EIO;
                return -1;
            }
            return qbtest::RealFsync(fd);
        }});
        EXPECT_EQ(Extract("A", 0, 1), 1);
    }
    EXPECT_EQ(FirstWords(Output("A")), (std::vector<std::string>{"page1", "page2"}));
    EXPECT_EQ(g_nOutputFiles, 1);
    std::fflush(rep);
    EXPECT_NE(qbtest::ReadFileBytes(g_szReportTxt).find(Output("A")), std::string::npos);
    ASSERT_EQ(PromptTexts().size(), 1u);
    EXPECT_EQ(PromptTexts()[0], "PDDocSave: saved " + Output("A") +
                                    ": the file was replaced, but cannot sync the folder " +
                                    scratch_.path() + ": " + std::strerror(EIO));
}

// A report that stops taking bytes while the run goes on (here the CSV report on a device that is
// always full, and, as root, both reports on a full disk) is named once in the report message;
// the outputs are still saved.
TEST_F(ExtractionTest, AReportWriteThatFailsIsShownOnceAndTheRunGoesOn) {
    qbtest::SmallDisk disk(16 * 1024);
    for (const bool fullDisk : {false, true}) {
        SCOPED_TRACE(fullDisk ? "full disk" : "full device");
        if (fullDisk && !disk.unavailable().empty()) {
            std::printf("skipping the full disk: %s\n", disk.unavailable().c_str());
            continue;
        }
        win::automation::ClearRecordedPrompts();
        const std::string folder = fullDisk ? disk.path() : scratch_ / "reports";
        mkdir(folder.c_str(), 0755);
        g_reportOptions.REPORTOPTIONSOUTPUTFOLDER = folder.c_str();
        ASSERT_TRUE(FormReportPaths(dlg));
        if (!fullDisk) {
            ASSERT_EQ(symlink("/dev/full", g_szReportCsv), 0);
        }
        ASSERT_TRUE(CreateReports(dlg));
        if (fullDisk) disk.fill("filler");
        Extract(fullDisk ? "C" : "A", 0, 1);
        Extract(fullDisk ? "D" : "B", 2, 3);
        WriteReportClosingCounts();
        CloseReports();
        std::vector<std::string> expected;
        if (fullDisk)
            expected.push_back(std::string("file error! can't write to report file: ") +
                               g_szReportTxt);
        expected.push_back(std::string("file error! can't write to report file: ") + g_szReportCsv);
        EXPECT_EQ(PromptTexts(), expected);
        EXPECT_EQ(FirstWords(Output(fullDisk ? "D" : "B")),
                  (std::vector<std::string>{"page3", "page4"}));
        if (!fullDisk) {
            const std::string text = qbtest::ReadFileBytes(g_szReportTxt);
            EXPECT_NE(text.find("\t2 PDF file(s)\r\n"), std::string::npos)
                << "the text report is whole";
        }
    }
}

}  // namespace
