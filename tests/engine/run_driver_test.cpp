// The run driver against the in-process host: a whole run on a file and on the document in
// view, the outcome messages, the report question, automation and SPLITTOSOURCE.
#include "engine/run_driver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/report_options_dlg.h"
#include "engine/file_waits.h"
#include "engine/modes.h"
#include "engine/run_state.h"
#include "engine_host.h"
#include "file_bytes.h"
#include "win/message_box.h"
#include "win/path_style.h"
#include "win/shell_execute.h"
#include "win/ui_automation.h"

namespace {

// Fixture for the run-driver tests. Each test starts from a three-page source whose first and
// third pages carry "account:" labels. The report option that places reports beside the source is
// on, and shell requests are recorded, so a test can check which file the run asked to open.
class RunDriverTest : public qbtest::EngineHostTest {
  protected:
    void SetUp() override {
        EngineHostTest::SetUp();
        qbfixtures::FixtureDocument fixture;
        fixture.pages = {qbtest::PageWithLines({"account: Alpha"}), qbtest::PageWithLines({"more"}),
                         qbtest::PageWithLines({"account: Beta"})};
        source = WritePdf("source.pdf", fixture);
        dlg.FILENAME = source.c_str();
        // While this is 1, report paths are the source path plus "_report.txt". A later test turns
        // it off to send reports to a separate folder instead.
        g_reportOptions.REPORTOPTIONSCURRENT = 1;
        win::shell::SetRecording(true);
        // Each test's recorded requests start from zero, since the first test asserts exactly one
        // request.
        win::shell::ClearRecordedRequests();
    }
    void TearDown() override {
        win::shell::SetRecording(false);
        EngineHostTest::TearDown();
    }
    // Run state is reset before every ProcessFile call, so tests that run twice begin each run the
    // same way. useCurrent picks the document in view over dlg.FILENAME.
    void Process(bool useCurrent) {
        ResetRunStateForProcess(dlg);
        ProcessFile(&dlg, useCurrent);
    }
    std::string source;
};

// With IDYES queued for the closing question, the run opens the text report: one shell request for
// source + "_report.txt" with an empty verb. The two "account:" pages yield extract_Alpha and
// extract_Beta, named from the text after the label. The report counts "2 PDF file(s)", and no
// status dialog remains.
TEST_F(RunDriverTest, ARunOnTheFileSplitsReportsAndOpensTheReportOnYes) {
    win::automation::QueueAnswer(IDYES);
    Process(false);
    EXPECT_TRUE(FileExists((scratch_ / "extract_Alpha.pdf").c_str()));
    EXPECT_TRUE(FileExists((scratch_ / "extract_Beta.pdf").c_str()));
    ASSERT_FALSE(PromptTexts().empty());
    EXPECT_EQ(PromptTexts().back(),
              "Done! - 2 PDF file(s) output\r\n\r\nReport files have been generated, do you want "
              "to view text report ?");
    ASSERT_EQ(win::shell::RecordedRequests().size(), 1u);
    EXPECT_EQ(win::shell::RecordedRequests()[0].file, source + "_report.txt");
    EXPECT_EQ(win::shell::RecordedRequests()[0].verb, "");
    const std::string report = qbtest::ReadFileBytes(source + "_report.txt");
    EXPECT_NE(report.find("\t2 PDF file(s)\r\n"), std::string::npos);
    EXPECT_EQ(g_pStatusDlg, nullptr);
}

// First a find text that appears nowhere gives the no-match message. Then, with prompts cleared, a
// matching find with the text report off must produce no prompt and no shell request.
TEST_F(RunDriverTest, NoMatchesSaySoAndATextReportThatIsOffAsksNothing) {
    dlg.FINDSTRING = "nowhere";
    Process(false);
    EXPECT_EQ(PromptTexts().back(),
              "Done! and no matches we're found!,\r\nplease note: word searching is case sensitive "
              "& must contain the "
              "full word");
    win::automation::ClearRecordedPrompts();
    dlg.FINDSTRING = "account:";
    g_reportOptions.REPORTOPTIONSTXT = 0;
    Process(false);
    EXPECT_TRUE(PromptTexts().empty());
    EXPECT_TRUE(win::shell::RecordedRequests().empty());
}

// With no view open, the run fails with "Can't open current file". With the source in a view and
// FILENAME cleared, the run writes the document's path back into dlg.FILENAME and splits it. IDNO
// answers the report question.
TEST_F(RunDriverTest, TheDocumentInViewOrNone) {
    Process(true);
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"Can't open current file"}));
    win::automation::ClearRecordedPrompts();
    ASSERT_NE(OpenView(source), nullptr);
    dlg.FILENAME = "";
    win::automation::QueueAnswer(IDNO);
    Process(true);
    EXPECT_EQ(dlg.FILENAME.str(), source);
    EXPECT_TRUE(FileExists((scratch_ / "extract_Beta.pdf").c_str()));
}

// Under automation the run shows no prompts and leaves no active document, yet still writes its
// output.
TEST_F(RunDriverTest, AutomationAsksNothingAndClosesTheSource) {
    g_automation = 1;
    Process(false);
    EXPECT_TRUE(PromptTexts().empty());
    EXPECT_EQ(AVAppGetActiveDoc(), nullptr);
    EXPECT_TRUE(FileExists((scratch_ / "extract_Alpha.pdf").c_str()));
}

// SPLITTOSOURCE replaces the output folder "/nowhere" with the source's folder. SourceFolderOf
// keeps "/" for a file at the root. In Windows style it drops the trailing separator:
// "D:\\in\\a.pdf" gives "D:\\in" and "C:\\a.pdf" gives "C:".
TEST_F(RunDriverTest, SplitToSourceWritesBesideTheSource) {
    dlg.SPLITTOSOURCE = 1;
    dlg.OUTPUTDIR = "/nowhere";
    win::automation::QueueAnswer(IDNO);
    Process(false);
    EXPECT_EQ(dlg.OUTPUTDIR.str(), scratch_.path());
    EXPECT_TRUE(FileExists((scratch_ / "extract_Alpha.pdf").c_str()));

    EXPECT_EQ(SourceFolderOf("/a.pdf").str(), "/");
    win::paths::ScopedStyle windows(win::paths::PathStyle::Windows);
    EXPECT_EQ(SourceFolderOf("D:\\in\\a.pdf").str(), "D:\\in");
    EXPECT_EQ(SourceFolderOf("C:\\a.pdf").str(), "C:");
}

// "Customer: Early" precedes the first "Invoice" match on page one. In name-after-text mode the
// ranges come out as Acme and Bolt, and the invoice number "1" names no file.
TEST_F(RunDriverTest, AFilenameLabelBeforeTheFirstFindIsNotSeen) {
    qbfixtures::FixtureDocument fixture;
    fixture.pages = {qbtest::PageWithLines({"Customer: Early", "Invoice 1", "Customer: Acme"}),
                     qbtest::PageWithLines({"more"}),
                     qbtest::PageWithLines({"Invoice 3", "Customer: Bolt"})};
    dlg.FILENAME = WritePdf("invoices.pdf", fixture).c_str();
    dlg.FINDSTRING = "Invoice";
    dlg.EXTRACTFILENAME = "Customer:";
    dlg.PREFIXFILENAME = "";
    std::strcpy(g_szFilenameMode, kFilenameModeNames[e_name_after_text]);
    win::automation::QueueAnswer(IDNO);
    Process(false);
    EXPECT_TRUE(FileExists((scratch_ / "Acme.pdf").c_str()));
    EXPECT_TRUE(FileExists((scratch_ / "Bolt.pdf").c_str()));
    EXPECT_FALSE(FileExists((scratch_ / "1.pdf").c_str()));
}

// The find text that is also the filename text: every range, the first included, is named
// from the rest of the line after it, in the plain mode and the three position modes (the until
// mode's until text is never met, so its one range runs to the end under the first name).
TEST_F(RunDriverTest, TheFirstRangeIsNamedFromTheLabelOfItsOwnFindLikeEveryLaterOne) {
    qbfixtures::FixtureDocument fixture;
    fixture.pages = {qbtest::PageWithLines({"Customer: Alice Smith"}),
                     qbtest::PageWithLines({"Customer: Bob Jones"}),
                     qbtest::PageWithLines({"Customer: Carol King"})};
    const std::string invoices = WritePdf("invoices.pdf", fixture);
    const struct {
        int mode;
        std::vector<std::string> outputs;
    } cases[] = {
        {e_from_to_next, {"Alice_Smith", "Bob_Jones", "Carol_King"}},
        {e_from_to_next_position, {"Alice_Smith", "Bob_Jones", "Carol_King"}},
        {e_from_to_nextu_position, {"Alice_Smith", "Bob_Jones", "Carol_King"}},
        {e_from_to_until_position, {"Alice_Smith"}},
    };
    // Each mode gets a fresh output folder named after its number, so the stems listed afterward
    // come only from that mode's run. mkdir must succeed, so a leftover folder fails the test.
    for (const auto& c : cases) {
        const std::string out = scratch_ / ("out" + std::to_string(c.mode));
        ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
        SCOPED_TRACE(kPageExtractModeNames[static_cast<std::size_t>(c.mode)]);
        dlg.FILENAME = invoices.c_str();
        dlg.OUTPUTDIR = out.c_str();
        dlg.PAGEEXTRACT = kPageExtractModeNames[static_cast<std::size_t>(c.mode)];
        dlg.FINDSTRING = "Customer:";
        dlg.EXTRACTFILENAME = "Customer:";
        dlg.MATCHPOSH = "72";
        dlg.MATCHPOSV = "700";
        // "Total" appears on no page, so the until mode's single range runs to the end under the
        // first name.
        dlg.EXTRACTUNTIL = "Total";
        dlg.PREFIXFILENAME = "";
        // Words of a name are joined by this text: "Alice Smith" becomes "Alice_Smith".
        dlg.ADDBWORDS = "_";
        std::strcpy(g_szFilenameMode, kFilenameModeNames[e_name_rest_of_line]);
        win::automation::QueueAnswer(IDNO);
        Process(false);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(out))
            names.push_back(entry.path().stem());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.outputs);
        // Views are closed between modes, so each run starts with no document in view.
        host().views().CloseAll();
    }
}

// An output whose name comes out as the source's own, in the source's folder: the source keeps
// every byte, whether the output folder is set to the source's folder or SPLITTOSOURCE puts it
// there, with and without appending; the save says why it failed.
TEST_F(RunDriverTest, AnOutputNamedLikeTheSourceNeverReplacesIt) {
    qbtest::ScopedEnv limit("QB_FILE_WAIT_SECONDS", "1");
    const std::string named = scratch_ / "extract_Alpha.pdf";
    // After the rename, the first range's output name ("extract_" plus "Alpha") equals the
    // source's own name in the same folder.
    ASSERT_EQ(rename(source.c_str(), named.c_str()), 0);
    const std::string bytes = qbtest::ReadFileBytes(named);
    // There are four runs: the folder is set directly or reached through SPLITTOSOURCE, each with
    // ALWAYSAPPEND off and on. Every run must leave the source bytes unchanged, and its first
    // prompt must be a save error naming the open document's file.
    for (const int splitToSource : {0, 1}) {
        for (const int append : {0, 1}) {
            SCOPED_TRACE(testing::Message()
                         << "SPLITTOSOURCE " << splitToSource << ", ALWAYSAPPEND " << append);
            win::automation::ClearRecordedPrompts();
            dlg.FILENAME = named.c_str();
            dlg.OUTPUTDIR = splitToSource ? "/nowhere" : scratch_.path().c_str();
            dlg.SPLITTOSOURCE = splitToSource;
            dlg.ALWAYSAPPEND = append;
            win::automation::QueueAnswer(IDNO);
            Process(false);
            EXPECT_EQ(qbtest::ReadFileBytes(named), bytes);
            const auto prompts = PromptTexts();
            ASSERT_FALSE(prompts.empty());
            // rfind with start 0 returns 0 only when the prompt begins with the prefix.
            EXPECT_EQ(prompts[0].rfind("Abort!! Save Error message: ", 0), 0u) << prompts[0];
            EXPECT_NE(prompts[0].find("it is the file of the open document '" + named + "'"),
                      std::string::npos)
                << prompts[0];
            host().views().CloseAll();
        }
    }
}

// With both reports off, the run must finish silently even though its report paths would be longer
// than the source path. With CSV on, the single prompt must start with the report path under the
// source.
TEST_F(RunDriverTest, OnlyTheReportsThatAreWrittenMustFitTheirPaths) {
    // A source path of 255 bytes: its report paths are longer.
    const std::string deep = std::string(255 - 12 - scratch_.path().size(), 'd');
    ASSERT_EQ(mkdir((scratch_ / deep).c_str(), 0755), 0);
    qbfixtures::FixtureDocument fixture;
    fixture.pages = {qbtest::PageWithLines({"account: Alpha"})};
    dlg.FILENAME = WritePdf(deep + "/source.pdf", fixture).c_str();
    g_reportOptions.REPORTOPTIONSTXT = 0;
    g_reportOptions.REPORTOPTIONSCSV = 0;
    Process(false);
    // The streamed message is evaluated only on failure, so indexing [0] of an empty vector never
    // happens on success.
    EXPECT_TRUE(PromptTexts().empty()) << PromptTexts()[0];
    EXPECT_TRUE(FileExists((scratch_ / "extract_Alpha.pdf").c_str()));

    // The CSV report alone is on: the message names its path, never the null device.
    g_reportOptions.REPORTOPTIONSCSV = 1;
    win::automation::ClearRecordedPrompts();
    Process(false);
    ASSERT_EQ(PromptTexts().size(), 1u);
    const std::string prefix =
        "file error! can't write to report file: " + scratch_ / deep + "/source.pdf";
    EXPECT_EQ(PromptTexts()[0].substr(0, prefix.size()), prefix) << PromptTexts()[0];
}

// The report folder does not exist, and there the text report is named from the source without
// ".pdf": "missing/source_report.txt", unlike "source.pdf_report.txt" beside the source. The run
// stops with that one message, writes no output and leaves no status dialog.
TEST_F(RunDriverTest, AReportThatCannotBeCreatedEndsTheRunBeforeTheScan) {
    g_reportOptions.REPORTOPTIONSCURRENT = 0;
    g_reportOptions.REPORTOPTIONSOUTPUTFOLDER = (scratch_ / "missing").c_str();
    Process(false);
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"file error! can't write to report file: " +
                                                       scratch_ / "missing/source_report.txt"}));
    EXPECT_FALSE(FileExists((scratch_ / "extract_Alpha.pdf").c_str()));
    EXPECT_EQ(g_pStatusDlg, nullptr);
}

// The label "Alpha/../../x" and a missing output folder make the save fail.
TEST_F(RunDriverTest, AFailedSaveOfTheLastRangeIsShownAndTheRunGoesOn) {
    // The last range is saved by the scan itself, outside every frame of the scan: the run's
    // own frame shows it and the run still ends with its closing steps.
    qbtest::ScopedEnv limit("QB_FILE_WAIT_SECONDS", "1");
    qbfixtures::FixtureDocument fixture;
    fixture.pages = {qbtest::PageWithLines({"account: Alpha/../../x"})};
    const std::string one = WritePdf("one.pdf", fixture);
    dlg.FILENAME = one.c_str();
    dlg.OUTPUTDIR = (scratch_ / "missing").c_str();
    Process(false);
    const auto prompts = PromptTexts();
    // At least two prompts are required before prompts[0] and prompts[1] are read. The report
    // beside one.pdf must still exist afterward.
    ASSERT_GE(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].rfind("Abort!! Save Error message: ", 0), 0u);
    EXPECT_EQ(prompts[1].rfind("Abort!! Error message: ", 0), 0u);
    EXPECT_TRUE(FileExists((one + "_report.txt").c_str())) << "the reports were closed";
    EXPECT_EQ(g_pStatusDlg, nullptr);
}

}  // namespace
