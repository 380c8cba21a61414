// The main dialog on the in-process host, driven as a person would through the framework's
// automation interface: initialisation from the default parameter file, the enable rules, the
// commands and their messages, a whole run, and a screenshot.
#include "dialogs/main_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "afx/automation.h"
#include "afx/dialog_template.h"
#include "afx/window_host.h"
#include "afx/window_presenters.h"
#include "dialogs/report_options_dlg.h"
#include "engine/file_waits.h"
#include "engine/modes.h"
#include "engine/run_state.h"
#include "file_bytes.h"
#include "host_fixture.h"
#include "mail/email_settings_dlg.h"
#include "shell/install_paths.h"
#include "shell/plugin_init.h"
#include "shell/run_guard.h"
#include "win/file_system.h"
#include "win/message_box.h"
#include "win/shell_execute.h"
#include "win/ui_automation.h"
#include "window_picture.h"

namespace {

namespace automation = afx::automation;

class MainDialogTest : public qbtest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        // The dialog reads this file when it opens and writes it on Process or Cancel, so the
        // tests inspect scratch_/Quirebreak.ini directly.
        std::snprintf(g_szDefaultIni, sizeof g_szDefaultIni, "%s",
                      (scratch_ / "Quirebreak.ini").c_str());
        // The help cases expect their request to name scratch_/Quirebreak.chm, which is found
        // through this install folder.
        g_szInstallDir = scratch_.path().c_str();
        // The report options live as long as the plug-in, as in a viewer session: a run keeps
        // the temporary folder of its test (a scratch folder gone afterwards) in them.
        g_reportOptions.REPORTOPTIONSOUTPUTFOLDER.Empty();
        // Requests are cleared so that RecordedRequests shows only what this test opened.
        win::shell::SetRecording(true);
        win::shell::ClearRecordedRequests();
    }
    void TearDown() override {
        // The dialog is destroyed first, before recording stops and before HostTest tears down
        // what its SetUp made.
        dlg.reset();
        win::shell::SetRecording(false);
        HostTest::TearDown();
    }
    // Opens the dialog as the main command does.
    HWND Open() {
        // Each call makes a fresh dialog; the unique_ptr destroys any previous one.
        dlg = std::make_unique<CMainDlg>();
        return dlg->GetSafeHwnd();
    }
    std::string Text(int id) { return automation::GetControlText(window(), id).value_or("<none>"); }
    bool Enabled(int id) { return automation::IsControlEnabled(window(), id); }
    HWND window() { return dlg->GetSafeHwnd(); }

    // These members are built with the fixture, before SetUp runs. They point HOME, the registry
    // file and TMPDIR into the scratch folder, so the desktop lookup, the registry and a run's
    // temporary folder all land there.
    qbtest::ScopedEnv home{"HOME", scratch_.path()};
    qbtest::ScopedEnv registry{"QB_REGISTRY_FILE", scratch_ / "registry"};
    qbtest::ScopedEnv tmp{"TMPDIR", scratch_.path()};
    std::unique_ptr<CMainDlg> dlg;
};

TEST_F(MainDialogTest, OpensWithTheDefaultFileAndTheCaption) {
    // Each line is KEY;value followed by a space and CRLF, and the shown text is trimmed, so
    // "Invoice: " appears as "Invoice:". Keys the file does not set keep their defaults, such as
    // 9999 in 1061 and "Next word as filename" in 1003.
    qbtest::WriteFileBytes(scratch_ / "Quirebreak.ini", "FINDSTRING;Invoice: \r\nTOPAGE;-2 \r\n");
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(automation::WindowCaption(window()), "Quirebreak v4.02");
    EXPECT_EQ(Text(1001), "Invoice:");
    EXPECT_EQ(Text(1047), "-2");
    EXPECT_EQ(Text(1061), "9999");
    EXPECT_EQ(Text(1003), "Next word as filename");
    EXPECT_STREQ(g_szFilenameMode, "Next word as filename");
    EXPECT_TRUE(dlg->m_emailList.HasRecords());
    EXPECT_EQ(lStartPage, -1);
    EXPECT_EQ(
        afx::detail::FromHandle(dlg->GetDlgItem(1023)->GetSafeHwnd())->toolTip().toStdString(),
        "Browse & set output directory for split output files");
}

TEST_F(MainDialogTest, UseCurrentTakesTheDocumentInViewAndDisablesTheFileBox) {
    const std::string source = WriteTextPdf("in view.pdf", 2);
    // The document is in the view before the dialog opens, so USECURRENT;1 can fill 1015 with its
    // path.
    ASSERT_NE(OpenView(source), nullptr);
    qbtest::WriteFileBytes(scratch_ / "Quirebreak.ini", "USECURRENT;1 \r\n");
    Open();
    EXPECT_EQ(Text(1015), source);
    EXPECT_FALSE(Enabled(1015));
    EXPECT_FALSE(Enabled(1004));
    // Unchecking 1018 gives back the file box 1015 and its browse button 1004.
    ASSERT_TRUE(automation::SetCheck(window(), 1018, false));
    EXPECT_TRUE(Enabled(1015));
    EXPECT_TRUE(Enabled(1004));
}

// One row per pair of modes. The expected texts can differ from those chosen, because a page mode
// can rewrite the filename choice.
struct ModeCase {
    const char* filenameMode;
    const char* pageMode;
    std::vector<int> enabled;
    std::vector<int> disabled;
    const char* resultingFilenameMode;
    const char* resultingPageMode;
};

TEST_F(MainDialogTest, EnableRulesOfTheTwoModes) {
    const ModeCase cases[] = {
        {"Next word as filename",
         "From match to until match using position h,v",
         {1002, 1028, 1029, 1039, 1040, 1001},
         {1020, 1032, 1044, 1043, 1052, 1061},
         "Next word as filename",
         "From match to until match using position h,v"},
        {"USE 'use as filename name after text'",
         "From match to until match",
         {1020, 1002},
         {1032, 1044, 1043, 1052, 1061, 1028, 1029, 1039, 1040},
         "USE 'use as filename name after text'",
         "From match to until match"},
        {"USE 'use as filename name after text' - take rest of line",
         "From match to next unique match using position h,v",
         {1020, 1032, 1044, 1043, 1052, 1061, 1028, 1029},
         {1002, 1039, 1040},
         "USE 'use as filename name after text' - take rest of line",
         "From match to next unique match using position h,v"},
        {"Page start-end as filename",
         "Bookmarks Root Level",
         {1001},
         {1002},
         "Page start-end as filename",
         "Bookmarks Root Level"},
        {"Next word as filename",
         "Bookmarks Level 2",
         {},
         {1002},
         "Use bookmark as filename",
         "Bookmarks Level 2"},
    };
    Open();
    // The cases run in order on one dialog, so each starts from the previous case's selections.
    for (const ModeCase& c : cases) {
        // The filename mode is chosen before the page mode. In the last case "Bookmarks Level 2"
        // turns "Next word as filename" into "Use bookmark as filename", while "Bookmarks Root
        // Level" leaves "Page start-end as filename" as it is.
        ASSERT_TRUE(automation::SelectComboItem(window(), 1003, c.filenameMode)) << c.filenameMode;
        ASSERT_TRUE(automation::SelectComboItem(window(), 1006, c.pageMode)) << c.pageMode;
        for (int id : c.enabled)
            EXPECT_TRUE(Enabled(id)) << c.filenameMode << " / " << c.pageMode << ": " << id;
        for (int id : c.disabled)
            EXPECT_FALSE(Enabled(id)) << c.filenameMode << " / " << c.pageMode << ": " << id;
        EXPECT_EQ(Text(1003), c.resultingFilenameMode);
        EXPECT_EQ(Text(1006), c.resultingPageMode);
        EXPECT_TRUE(Enabled(1059)) << "or/and until word is never disabled";
    }
    // Choosing a bookmark name while the page mode is no bookmark mode makes it "Bookmarks".
    automation::SelectComboItem(window(), 1006, "From match to next match");
    automation::SelectComboItem(window(), 1003, "Use bookmark as filename");
    EXPECT_EQ(Text(1006), "Bookmarks");
    EXPECT_FALSE(Enabled(1001));
    // The take-first counts come back for the rest-of-line modes.
    automation::SelectComboItem(window(), 1006, "From match to next match");
    automation::SelectComboItem(window(), 1003, "Next word as filename");
    // Example: under "Next word as filename" 1032 shows 0; switching to the rest-of-line mode sets
    // 1032 to 999 and 1044 to 0.
    EXPECT_EQ(Text(1032), "0");
    automation::SelectComboItem(window(), 1003,
                                "USE 'use as filename name after text' - take rest of line");
    EXPECT_EQ(Text(1032), "999");
    EXPECT_EQ(Text(1044), "0");
}

TEST_F(MainDialogTest, ProcessWithoutAFileSavesTheDefaultFileAndSaysWhy) {
    Open();
    // No source file is given, yet Process still saves the controls to the default file and
    // creates the output folder before it refuses.
    automation::SetControlText(window(), 1022, (scratch_ / "out").c_str());
    automation::SetControlText(window(), 1001, "Total:");
    ASSERT_TRUE(automation::PressButton(window(), IDOK));
    // back() is the latest prompt; the earlier ones stay in the list.
    EXPECT_EQ(PromptTexts().back(),
              "No filename specified, click 'Use current open PDF document' if you want to use "
              "current open document");
    EXPECT_NE(qbtest::ReadFileBytes(scratch_ / "Quirebreak.ini").find("FINDSTRING;Total: \r\n"),
              std::string::npos);
    EXPECT_EQ(GetFileAttributesA((scratch_ / "out").c_str()), FILE_ATTRIBUTE_DIRECTORY);

    // An h,v position mode allows a single search word, so "two words" is refused.
    automation::SelectComboItem(window(), 1006, "From match to next match using position h,v");
    automation::SetControlText(window(), 1001, "two words");
    automation::PressButton(window(), IDOK);
    EXPECT_EQ(
        PromptTexts().back(),
        "When using h,v position only one word is allowed in search, that word is the position");

    // With 1018 checked and no document in the view, the refusal names the missing document
    // instead of the missing file name.
    automation::SetCheck(window(), 1018, true);
    automation::PressButton(window(), IDOK);
    EXPECT_EQ(PromptTexts().back(), "Please open a document first or set it to use a filename");
}

TEST_F(MainDialogTest, ProcessRefusesAFilenameModeItDoesNotKnowAndAnEmptyOutputFolder) {
    qbfixtures::FixtureDocument fixture;
    fixture.pages = {qbtest::PageWithLines({"account: Alpha"})};
    const std::string source = WritePdf("source.pdf", fixture);
    // EXTRACT holds a text that matches no list entry, yet it still reaches the combo box 1003
    // when the dialog opens.
    qbtest::WriteFileBytes(scratch_ / "Quirebreak.ini", "EXTRACT;Word as filename \r\n");
    Open();  // the mode text comes from the file
    automation::SetControlText(window(), 1015, source);
    automation::SetControlText(window(), 1022, scratch_.path());
    const std::string refusal =
        "Unknown filename mode 'Word as filename', please choose a filename mode from the list";
    ASSERT_TRUE(automation::PressButton(window(), IDOK));
    // There is exactly one prompt: the refusal comes before any other question.
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{refusal});

    automation::SelectComboItem(window(), 1003, "Next word as filename");
    // The text is selected first and then typed over; Process reads the typed text, not the
    // selection.
    automation::SetControlText(window(), 1003, "typed mode");  // the combo box is editable
    automation::PressButton(window(), IDOK);
    EXPECT_EQ(PromptTexts().back(),
              "Unknown filename mode 'typed mode', please choose a filename mode from the list");

    automation::SelectComboItem(window(), 1003, "Next word as filename");
    automation::SetControlText(window(), 1022, "");
    automation::PressButton(window(), IDOK);
    EXPECT_EQ(PromptTexts().back(),
              "The output folder is empty (''), please choose a folder to save documents to");
    // Three prompts, all refusals, and no extract_.pdf: no refused Process wrote any output.
    EXPECT_EQ(PromptTexts().size(), 3u) << "nothing was saved";
    EXPECT_FALSE(FileExists((scratch_ / "extract_.pdf").c_str()));

    // Splitting into the source's folder needs no output folder; a page-extract text that names
    // no mode runs as the first mode.
    automation::SetCheck(window(), 1035, true);
    automation::SetControlText(window(), 1006, "typed extract mode");
    // IDNO answers the report question that a finished run asks.
    automation::QueueMessageBoxAnswer(IDNO);
    automation::PressButton(window(), IDOK);
    // The output lands next to the source in scratch_, even though 1022 is still empty.
    EXPECT_TRUE(FileExists((scratch_ / "extract_Alpha.pdf").c_str()));
}

TEST_F(MainDialogTest, ProcessSplitsTheFileAndOffersTheReport) {
    qbfixtures::FixtureDocument fixture;
    fixture.pages = {qbtest::PageWithLines({"account: Alpha"}), qbtest::PageWithLines({"more"}),
                     qbtest::PageWithLines({"account: Beta"})};
    const std::string source = WritePdf("source.pdf", fixture);
    Open();
    automation::SetControlText(window(), 1015, source);
    automation::SetControlText(window(), 1022, scratch_.path());
    automation::QueueMessageBoxAnswer(IDYES);  // view the text report
    ASSERT_TRUE(automation::PressButton(window(), IDOK));
    EXPECT_TRUE(FileExists((scratch_ / "extract_Alpha.pdf").c_str()));
    EXPECT_TRUE(FileExists((scratch_ / "extract_Beta.pdf").c_str()));
    // The ASSERT stops the test when nothing was recorded, so back() below is never called on an
    // empty list.
    ASSERT_FALSE(win::shell::RecordedRequests().empty());
    // The temporary folder keeps its separator, so the report path holds two in a row.
    EXPECT_EQ(win::shell::RecordedRequests().back().file, scratch_.path() + "//source_report.txt");
    // The run's status window is gone by the time Process returns.
    EXPECT_EQ(g_pStatusDlg, nullptr);
}

TEST_F(MainDialogTest, TheDesktopTokenIsTheUsersDesktopFolderWhichProcessNeverCreates) {
    // user-dirs.dirs sets the desktop to $HOME/Schreibtisch, which is scratch_/Schreibtisch
    // because HOME points to scratch_; the folder itself is not created here.
    qbtest::ScopedEnv config("XDG_CONFIG_HOME", scratch_ / "config");
    CreateDirectoryA((scratch_ / "config").c_str(), nullptr);
    qbtest::WriteFileBytes(scratch_ / "config/user-dirs.dirs",
                           "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    const std::string source = WriteTextPdf("source.pdf", 2);
    Open();
    automation::SetControlText(window(), 1015, source);
    automation::SetControlText(window(), 1001, "page1");
    automation::SetControlText(window(), 1022, "[DESKTOP]/Split");
    ASSERT_TRUE(automation::PressButton(window(), IDOK));
    ASSERT_FALSE(PromptTexts().empty());
    // The refusal names the expanded path, while the saved file checked below keeps the token as
    // typed.
    EXPECT_EQ(PromptTexts().back(),
              "The desktop folder for [DESKTOP] does not exist: " + scratch_ / "Schreibtisch");
    EXPECT_EQ(GetFileAttributesA((scratch_ / "Schreibtisch").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(
        qbtest::ReadFileBytes(scratch_ / "Quirebreak.ini").find("OUTPUTDIR;[DESKTOP]/Split \r\n"),
        std::string::npos);

    // Opening the output folder does not make the desktop either.
    automation::SetControlText(window(), 1022, "[DESKTOP]");
    ASSERT_TRUE(automation::PressButton(window(), 1057));
    EXPECT_EQ(GetFileAttributesA((scratch_ / "Schreibtisch").c_str()), INVALID_FILE_ATTRIBUTES);

    // Once the desktop exists, Process creates the Split folder under it and writes its output
    // there.
    CreateDirectoryA((scratch_ / "Schreibtisch").c_str(), nullptr);
    automation::SetControlText(window(), 1022, "[DESKTOP]/Split");
    automation::QueueMessageBoxAnswer(IDNO);
    ASSERT_TRUE(automation::PressButton(window(), IDOK));
    EXPECT_TRUE(FileExists((scratch_ / "Schreibtisch/Split/extract_alpha.pdf").c_str()));
}

TEST_F(MainDialogTest, ThePositionsPassWritesTheWordsOfThePageInViewAndOpensTheFile) {
    ASSERT_NE(OpenView(WriteTextPdf("in view.pdf", 2)), nullptr);
    Open();
    // 1030 writes the words of the page in view, with their positions, to
    // scratch_/page_positions.txt and asks the shell to open that file.
    ASSERT_TRUE(automation::PressButton(window(), 1030));
    const std::string positions = qbtest::ReadFileBytes(scratch_ / "page_positions.txt");
    // Each line holds the word padded with spaces, a tab, h, a tab, v and CRLF; on failure the
    // whole file is printed.
    EXPECT_NE(positions.find("page1               \t72 \t700\r\n"), std::string::npos) << positions;
    ASSERT_FALSE(win::shell::RecordedRequests().empty());
    EXPECT_EQ(win::shell::RecordedRequests().back().file, scratch_ / "page_positions.txt");
    EXPECT_EQ(g_bPositions, 1);
}

// What a command or notification that reaches the dialog while a run dispatches messages
// does: nothing, except the help.
struct RunCommandCase {
    const char* what;
    std::function<void(CMainDlg&, HWND)> act;
    bool opensHelp;
};

TEST_F(MainDialogTest, CommandsDuringARunChangeNothingButHelpOpens) {
    // press and key each build one action, capturing the control id or key by value so the
    // returned lambdas outlive the factory call.
    auto press = [](int id) { return [id](CMainDlg&, HWND w) { automation::PressButton(w, id); }; };
    auto key = [](WPARAM vk) { return [vk](CMainDlg&, HWND w) { automation::SendKey(w, vk); }; };
    // Each case is one way a user can act during a run. 1041 is hidden, so its click goes straight
    // to OnCmdMsg instead of being pressed. Only the two help cases expect a request to the shell.
    const RunCommandCase cases[] = {
        {"1026 Load Setup", press(1026), false},
        {"1027 Save Setup", press(1027), false},
        {"1045 Report Options", press(1045), false},
        {"1046 Email Options", press(1046), false},
        {"1004 Browse source", press(1004), false},
        {"1055 V source", press(1055), false},
        {"1030 View Current Page", press(1030), false},
        {"1041 Automation (hidden)", [](CMainDlg& d, HWND) { d.OnCmdMsg(1041, BN_CLICKED); },
         false},
        {"1023 Browse output", press(1023), false},
        {"1057 V output", press(1057), false},
        {"1005 Show", press(1005), false},
        {"1018 Use current", [](CMainDlg&, HWND w) { automation::SetCheck(w, 1018, true); }, false},
        {"1035 Split to source", [](CMainDlg&, HWND w) { automation::SetCheck(w, 1035, true); },
         false},
        {"1003 selection",
         [](CMainDlg&, HWND w) { automation::SelectComboItem(w, 1003, "Page start as filename"); },
         false},
        {"1006 selection",
         [](CMainDlg&, HWND w) { automation::SelectComboItem(w, 1006, "Matched page only"); },
         false},
        {"1048 Ignore case", [](CMainDlg&, HWND w) { automation::SetCheck(w, 1048, true); }, false},
        {"1021 prefix token",
         [](CMainDlg&, HWND w) { automation::SelectComboItem(w, 1021, "[PAGES]"); }, false},
        {"1 Process", press(IDOK), false},
        {"2 Cancel", press(IDCANCEL), false},
        {"Enter", key(VK_RETURN), false},
        {"Escape", key(VK_ESCAPE), false},
        {"close box", [](CMainDlg&, HWND w) { afx::detail::FromHandle(w)->close(); }, false},
        {"1049 Help", press(1049), true},
        {"F1", key(VK_F1), true},
    };
    // Only OUTPUTDIR is set, so the members checked below compare with it and with the dialog's
    // defaults.
    qbtest::WriteFileBytes(scratch_ / "Quirebreak.ini", "OUTPUTDIR;" + scratch_.path() + " \r\n");
    Open();
    for (const RunCommandCase& c : cases) {
        // Failures below carry the case's name.
        SCOPED_TRACE(c.what);
        win::shell::ClearRecordedRequests();
        win::automation::ClearRecordedPrompts();
        // One answer and one window action are queued. If both counts are still 1 after the
        // action, nothing asked a question and no modal window opened.
        automation::QueueMessageBoxAnswer(
            IDCANCEL);  // a file dialog, picker or message box would take it
        automation::QueueWindowAction(
            [](HWND w) { automation::SendKey(w, VK_ESCAPE); });  // a modal window
        {
            // The checks come after this block ends, so they see what the command left behind once
            // the run is over.
            RunGuard running;
            // What the user types during the run must not reach the members either.
            automation::SetControlText(window(), 1001, "typed during the run");
            automation::SetControlText(window(), 1022, "[DESKTOP]/typed");
            // The action runs after the typing, so a command that took the controls' text would
            // have taken the typed values.
            c.act(*dlg, window());
        }
        EXPECT_TRUE(PromptTexts().empty());
        EXPECT_EQ(automation::QueuedWindowActionCount(), 1u) << "a window opened";
        EXPECT_EQ(win::automation::QueuedAnswerCount(), 1u) << "a question was asked";
        // The members keep their values from before the run, not the typed text or the changed
        // choices.
        EXPECT_EQ(dlg->FINDSTRING, "account:");
        EXPECT_EQ(dlg->OUTPUTDIR, scratch_.path());
        EXPECT_EQ(dlg->EXTRACT, "Next word as filename");
        EXPECT_STREQ(g_szFilenameMode, "Next word as filename");
        EXPECT_EQ(dlg->PAGEEXTRACT, "From match to next match");
        EXPECT_EQ(dlg->USECURRENT, 0);
        EXPECT_EQ(dlg->SPLITTOSOURCE, 0);
        EXPECT_EQ(g_automation, 0);
        EXPECT_TRUE(Enabled(1015) && Enabled(1004) && Enabled(1022));
        EXPECT_FALSE(Enabled(1020)) << "no enable rule ran";
        // Each choice is put back: the controls show what the run uses.
        EXPECT_EQ(Text(1003), "Next word as filename");
        EXPECT_EQ(Text(1006), "From match to next match");
        EXPECT_EQ(Text(1021), "extract_");
        EXPECT_EQ(automation::GetCheck(window(), 1018), 0);
        EXPECT_EQ(automation::GetCheck(window(), 1035), 0);
        EXPECT_EQ(automation::GetCheck(window(), 1048), 0);
        EXPECT_TRUE(dlg->m_emailList.HasRecords());
        EXPECT_TRUE(dlg->IsWindowVisible()) << "the dialog stays open";
        const auto& opened = win::shell::RecordedRequests();
        if (c.opensHelp) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].file, scratch_ / "Quirebreak.chm");
        } else {
            // The text after << is evaluated only when the check fails, so front() is never called
            // on an empty list.
            EXPECT_TRUE(opened.empty()) << opened.front().file;
        }
        // Leftovers are dropped so that each case queues exactly one of each, starting from zero.
        automation::ClearWindowActions();
        win::automation::ClearQueuedAnswers();
        // Back to the state the next case starts from.
        automation::SetControlText(window(), 1001, "account:");
        automation::SetControlText(window(), 1022, scratch_.path());
        automation::SetCheck(window(), 1018, false);
        automation::SetCheck(window(), 1035, false);
        automation::SelectComboItem(window(), 1003, "Next word as filename");
        automation::SelectComboItem(window(), 1006, "From match to next match");
    }
}

TEST_F(MainDialogTest, AFilenameModeChosenDuringARunDoesNotRenameItsLaterOutputs) {
    qbfixtures::FixtureDocument fixture;
    fixture.pages = {qbtest::PageWithLines({"account: Alpha"}),
                     qbtest::PageWithLines({"account: Beta"}),
                     qbtest::PageWithLines({"account: Gamma"})};
    const std::string source = WritePdf("source.pdf", fixture);
    Open();
    automation::SetControlText(window(), 1015, source);
    automation::SetControlText(window(), 1022, scratch_.path());
    // Runs at the run's first dispatch of messages, after the first range.
    QTimer::singleShot(0, [this] {
        automation::SelectComboItem(window(), 1003, "Page start as filename");
        // During the run none of these may take effect: the new mode, the typed folder, or the
        // open-folder button 1057.
        automation::SetControlText(window(), 1022, (scratch_ / "elsewhere").c_str());
        automation::PressButton(window(), 1057);
    });
    automation::QueueMessageBoxAnswer(IDNO);  // no text report
    ASSERT_TRUE(automation::PressButton(window(), IDOK));
    for (const char* name : {"extract_Alpha.pdf", "extract_Beta.pdf", "extract_Gamma.pdf"})
        EXPECT_TRUE(FileExists((scratch_ / name).c_str())) << name;
    // There is no elsewhere folder and no shell request, so the press of 1057 during the run
    // neither created nor opened the folder.
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "elsewhere"));
    EXPECT_TRUE(win::shell::RecordedRequests().empty());
    // The list shows the mode the run used, with its enable rules, and the next Process names
    // by it (the typed output folder is the user's text, taken by that Process).
    EXPECT_EQ(Text(1003), "Next word as filename");
    // 1020 stays disabled, as under the run's mode.
    EXPECT_FALSE(Enabled(1020));
    automation::QueueMessageBoxAnswer(IDNO);
    ASSERT_TRUE(automation::PressButton(window(), IDOK));
    // The second Process takes the typed folder and names its outputs by the run's mode, so
    // extract_Alpha.pdf appears there and extract_1.pdf does not.
    EXPECT_EQ(dlg->EXTRACT, "Next word as filename");
    EXPECT_TRUE(FileExists((scratch_ / "elsewhere/extract_Alpha.pdf").c_str()));
    EXPECT_FALSE(FileExists((scratch_ / "elsewhere/extract_1.pdf").c_str()));
    // After the run the choice is the user's again.
    automation::SelectComboItem(window(), 1003, "Page start as filename");
    // Outside a run, a selection reaches g_szFilenameMode at once.
    EXPECT_STREQ(g_szFilenameMode, "Page start as filename");
}

// The show pass opens its file in the view, and the viewer's document-opened notification
// dispatches messages: a Cancel clicked then waits until the pass is over.
TEST_F(MainDialogTest, ACancelWhileTheShowPassOpensItsFileDoesNotCloseTheDialog) {
    // OnDocOpenedNotify, registered for the document-opened notification, gives the show pass a
    // message dispatch while it opens its file; the zero-delay timer presses Cancel then.
    AVAppRegisterNotification(AVDocDidOpenNSEL, testExtension(),
                              ASCallbackCreate(testExtension(), OnDocOpenedNotify), nullptr);
    Open();
    automation::SetControlText(window(), 1015, WriteTextPdf("source.pdf", 2));
    automation::SetControlText(window(), 1001, "alpha");
    bool pressed = false;
    QTimer::singleShot(0, [&] { pressed = automation::PressButton(window(), IDCANCEL); });
    ASSERT_TRUE(automation::PressButton(window(), 1005));
    // pressed confirms that Cancel reached the dialog during the pass; the kept records and the
    // visible window show the dialog did not close.
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(dlg->m_emailList.HasRecords());
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(g_nHighlights, 2);
}

TEST_F(MainDialogTest, CancelSavesWhatTheControlsLastGaveAndReleasesTheRecords) {
    Open();
    // The typed text is not taken into FINDSTRING, so Cancel saves the value the controls last
    // gave, account:, and releases the email records.
    automation::SetControlText(window(), 1001, "typed");
    automation::PressButton(window(), IDCANCEL);
    EXPECT_FALSE(dlg->m_emailList.HasRecords());
    EXPECT_NE(qbtest::ReadFileBytes(scratch_ / "Quirebreak.ini").find("FINDSTRING;account: \r\n"),
              std::string::npos);
}

// Tab from the first control visits the visible, enabled controls in the template's order.
TEST_F(MainDialogTest, TabFollowsTheTemplateOrder) {
    // The controls a user can tab to: every control of the template but its labels and frames.
    std::vector<int> templateOrder;
    // Keeps the template's controls in order, minus statics and group boxes; the count of 46 fails
    // if the template changes.
    for (const ControlTemplate& control : FindDialogTemplate(IDD_MAIN_DIALOG)->controls)
        if (control.kind != ControlKind::Static && control.kind != ControlKind::GroupBox)
            templateOrder.push_back(control.id);
    ASSERT_EQ(templateOrder.size(), 46u);
    Open();
    automation::SelectComboItem(window(), 1006, "From match to until match");  // 1002 takes part
    std::vector<int> expected;
    // Only controls that are both enabled and visible can take focus, so the rest are dropped; the
    // two ASSERTs confirm that a hidden control and a disabled one were dropped.
    for (int id : templateOrder)
        if (Enabled(id) && automation::IsControlVisible(window(), id)) expected.push_back(id);
    ASSERT_EQ(std::count(expected.begin(), expected.end(), 1042), 0) << "hidden";
    ASSERT_EQ(std::count(expected.begin(), expected.end(), 1020), 0) << "disabled";
    dlg->GetDlgItem(expected.front())->SetFocus();
    std::vector<int> visited{automation::FocusedControl(window()).value_or(0)};
    // Example: for expected a, b, c, three Tab presses visit a, b, c, a, the last press wrapping
    // back to the first control.
    for (std::size_t step = 1; step < expected.size() + 1; ++step) {
        automation::SendKey(window(), VK_TAB);
        visited.push_back(automation::FocusedControl(window()).value_or(0));
    }
    expected.push_back(expected.front());  // and round again
    EXPECT_EQ(visited, expected);
}

// Report Options and the folder picker are owned by the main dialog and open centred on it.
TEST_F(MainDialogTest, ModalWindowsOpenCentredOnTheMainDialog) {
    // Installed for this test only and removed once both windows have closed.
    ASSERT_TRUE(afx::InstallWindowPresenters());
    Open();
    QWidget* main = afx::detail::FromHandle(window());
    // Moving the main dialog away from its starting place lets the check tell a window centred on
    // it from one placed anywhere else.
    main->move(40, 30);
    main->activateWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), main);
    struct Opened {
        QWidget* owner = nullptr;
        QPoint centre;
    };
    // The action records the modal window's owner, taken as its parent's top-level window, and its
    // frame centre, then closes it: with Escape when closeId is 0, otherwise with a press of
    // closeId.
    auto record = [](Opened& opened, int closeId) {
        return [&opened, closeId](HWND w) {
            QWidget* widget = afx::detail::FromHandle(w);
            opened.owner = widget->parentWidget() ? widget->parentWidget()->window() : nullptr;
            opened.centre = widget->frameGeometry().center();
            if (closeId)
                automation::PressButton(w, closeId);
            else
                automation::SendKey(w, VK_ESCAPE);
        };
    };
    Opened reportOptions, picker;
    automation::QueueWindowAction(record(reportOptions, 0));
    automation::PressButton(window(), 1045);
    main->activateWindow();  // as the desktop does when the modal window closes
    QCoreApplication::processEvents();
    automation::QueueWindowAction(record(picker, IDCANCEL));
    automation::PressButton(window(), 1023);
    afx::RemoveWindowPresenters();
    const QPoint centre = main->frameGeometry().center();
    for (const Opened* opened : {&reportOptions, &picker}) {
        EXPECT_EQ(opened->owner, main);
        // The centres may differ by one pixel in Manhattan length, allowing for rounding when the
        // sizes differ by an odd number.
        EXPECT_LE((opened->centre - centre).manhattanLength(), 1);
    }
}

TEST_F(MainDialogTest, Screenshot) {
    Open();
    // The picture is written into the build tree.
    const std::string png = qbtest::BuildTreePath("tests/main_dialog/main_dialog.png");
    ASSERT_TRUE(automation::GrabWindowToPng(window(), png));
    // The whole dialog at its size, with its many labels, buttons and check boxes drawn.
    qbtest::ExpectDrawnWindow(png, 466, 435, 3000);
}

}  // namespace

int main(int argc, char** argv) {
    // QApplication must exist before any test creates a widget, and it is built before Google Test
    // parses the arguments.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
