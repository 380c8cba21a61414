// The report options dialog: its defaults, the data exchange both ways, its buttons and the
// framework's keys, "&Browse" with the folder picker (what Cancel keeps afterwards), and a
// screenshot.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "afx/automation.h"
#include "afx/window_presenters.h"
#include "dialogs/path_dialog.h"
#include "dialogs/report_options_dlg.h"
#include "file_bytes.h"
#include "scratch_dir.h"
#include "win/temp_folder.h"
#include "win/ui_automation.h"

namespace {

namespace fs = std::filesystem;
using namespace afx::automation;

// The three check states and the folder. The defaulted == lets EXPECT_EQ compare whole settings at
// once.
struct Settings {
    int txt, current, csv;
    std::string folder;
    bool operator==(const Settings&) const = default;
};

// Prints settings in failure messages.
std::ostream& operator<<(std::ostream& out, const Settings& s) {
    return out << "txt " << s.txt << " current " << s.current << " csv " << s.csv << " folder \""
               << s.folder << '"';
}

Settings Members(const CReportOptionsDlg& dialog) {
    return {dialog.REPORTOPTIONSTXT, dialog.REPORTOPTIONSCURRENT, dialog.REPORTOPTIONSCSV,
            dialog.REPORTOPTIONSOUTPUTFOLDER.str()};
}

Settings Controls(HWND window) {
    return {GetCheck(window, IDC_REPORT_TXT).value_or(-1),
            GetCheck(window, IDC_REPORT_CURRENT).value_or(-1),
            GetCheck(window, IDC_REPORT_CSV).value_or(-1),
            GetControlText(window, IDC_REPORT_OUTPUT_FOLDER).value_or("<none>")};
}

void SetControls(HWND window, const Settings& s) {
    // Any nonzero value checks the box.
    SetCheck(window, IDC_REPORT_TXT, s.txt != 0);
    SetCheck(window, IDC_REPORT_CURRENT, s.current != 0);
    SetCheck(window, IDC_REPORT_CSV, s.csv != 0);
    SetControlText(window, IDC_REPORT_OUTPUT_FOLDER, s.folder);
}

// Sets the members before DoModal, so they are what the dialog writes into its controls.
void SetMembers(CReportOptionsDlg& dialog, const Settings& s) {
    dialog.REPORTOPTIONSTXT = s.txt;
    dialog.REPORTOPTIONSCURRENT = s.current;
    dialog.REPORTOPTIONSCSV = s.csv;
    dialog.REPORTOPTIONSOUTPUTFOLDER = s.folder.c_str();
}

// kOpened and kEdited differ in every field, so a test can tell which set ended up in the members.
const Settings kOpened{0, 1, 1, "/srv/reports"};
const Settings kEdited{1, 0, 0, "/srv/edited"};

TEST(ReportOptions, AFreshObjectWritesBothReportsNotBesideTheSource) {
    const CReportOptionsDlg fresh;
    // The defaults: txt and csv on, current off, and an empty folder. The global g_reportOptions
    // starts with the same values.
    EXPECT_EQ(Members(fresh), (Settings{1, 0, 1, ""}));
    EXPECT_EQ(Members(g_reportOptions), (Settings{1, 0, 1, ""}));
    EXPECT_EQ(fresh.GetSafeHwnd(), nullptr) << "no window until shown";
}

// How the dialog is closed, and whether the edited controls became the settings.
struct CloseCase {
    // name becomes the test name suffix, result is what DoModal must return, and taken says
    // whether the edited controls became the members.
    const char* name;
    std::function<void(HWND)> close;
    int result;
    bool taken;
};

class ReportOptionsClose : public testing::TestWithParam<CloseCase> {};

// Enter with the focus on a push button presses that button.
void EnterOn(HWND window, int button) {
    CWnd::FromHandle(window)->GetDlgItem(button)->SetFocus();
    SendKey(window, VK_RETURN);
}

TEST_P(ReportOptionsClose, TakesTheControlsOnlyWhenSaving) {
    CReportOptionsDlg dialog;
    SetMembers(dialog, kOpened);
    Settings shown{};
    // The action reads the controls first, so it sees what the dialog wrote from the members, then
    // edits them and closes.
    QueueWindowAction([&](HWND window) {
        shown = Controls(window);
        SetControls(window, kEdited);
        GetParam().close(window);
    });
    EXPECT_EQ(dialog.DoModal(), GetParam().result);
    EXPECT_EQ(shown, kOpened) << "the members are written into the controls";
    // The members change to kEdited only for the closes that save.
    EXPECT_EQ(Members(dialog), GetParam().taken ? kEdited : kOpened);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

// Plain Enter gives IDOK and saves even though no IDOK button exists. Enter on a button presses
// that button. Escape gives IDCANCEL without saving.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ReportOptionsClose,
    testing::Values(
        CloseCase{"SaveAndExit", [](HWND w) { PressButton(w, IDC_REPORT_SAVE_EXIT); }, 1, true},
        CloseCase{"CancelButton", [](HWND w) { PressButton(w, IDC_REPORT_CANCEL); }, 0, false},
        CloseCase{"Enter", [](HWND w) { SendKey(w, VK_RETURN); }, IDOK, true},
        CloseCase{"EnterOnCancel", [](HWND w) { EnterOn(w, IDC_REPORT_CANCEL); }, 0, false},
        CloseCase{"EnterOnSaveAndExit", [](HWND w) { EnterOn(w, IDC_REPORT_SAVE_EXIT); }, 1, true},
        CloseCase{"Escape", [](HWND w) { SendKey(w, VK_ESCAPE); }, IDCANCEL, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReportOptions, TemplateHasTheLabelsAndNoDefaultButton) {
    CReportOptionsDlg dialog;
    std::string caption;
    Settings shown{};
    std::string browse, save, cancel;
    QueueWindowAction([&](HWND window) {
        caption = WindowCaption(window);
        browse = GetControlText(window, IDC_REPORT_BROWSE).value_or("");
        save = GetControlText(window, IDC_REPORT_SAVE_EXIT).value_or("");
        cancel = GetControlText(window, IDC_REPORT_CANCEL).value_or("");
        // The template has no IDOK or IDCANCEL control. Enter and Escape still close with those
        // results, as the Buttons table shows.
        EXPECT_FALSE(GetControlText(window, IDOK).has_value());
        EXPECT_FALSE(GetControlText(window, IDCANCEL).has_value());
        PressButton(window, IDC_REPORT_CANCEL);
    });
    dialog.DoModal();
    EXPECT_EQ(caption, "Report Options");
    EXPECT_EQ(browse, "&Browse");
    // A doubled ampersand shows one literal ampersand in the label.
    EXPECT_EQ(save, "Save && Exit");
    EXPECT_EQ(cancel, "&Cancel");
    const DialogTemplate* layout = FindDialogTemplate(IDD_REPORT_OPTIONS);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->cx, 300);
    EXPECT_EQ(layout->cy, 103);
    // No push button carries BS_DEFPUSHBUTTON, which is why Enter with the focus in a field closes
    // with IDOK instead of pressing a button.
    for (const ControlTemplate& control : layout->controls) {
        if (control.kind != ControlKind::PushButton) continue;
        EXPECT_EQ(control.style & BS_DEFPUSHBUTTON, 0u) << control.text;
    }
}

// Tab goes round the controls in the template's order.
TEST(ReportOptions, TabFollowsTheTemplateOrder) {
    CReportOptionsDlg dialog;
    std::vector<int> visited;
    QueueWindowAction([&](HWND window) {
        CWnd::FromHandle(window)->GetDlgItem(IDC_REPORT_TXT)->SetFocus();
        // Eight steps visit all seven controls and wrap back to the first one.
        for (int step = 0; step < 8; ++step) {
            visited.push_back(FocusedControl(window).value_or(0));
            SendKey(window, VK_TAB);
        }
        PressButton(window, IDC_REPORT_CANCEL);
    });
    dialog.DoModal();
    // The template puts csv before current, so Tab follows that order and not the order of the
    // members.
    EXPECT_EQ(visited, (std::vector<int>{IDC_REPORT_TXT, IDC_REPORT_CSV, IDC_REPORT_CURRENT,
                                         IDC_REPORT_OUTPUT_FOLDER, IDC_REPORT_BROWSE,
                                         IDC_REPORT_SAVE_EXIT, IDC_REPORT_CANCEL, IDC_REPORT_TXT}));
}

// --- Browse ----------------------------------------------------------------------------------

class ReportOptionsBrowse : public testing::Test {
  protected:
    qbtest::ScratchDir scratch;
};

TEST_F(ReportOptionsBrowse, CancelAfterBrowseKeepsTheFolderAndTheChecksBeforeIt) {
    fs::create_directories(scratch / "chosen");
    CReportOptionsDlg dialog;
    SetMembers(dialog, kOpened);
    Settings afterBrowse{};
    QueueWindowAction([&](HWND window) {
        // These check changes are made before Browse and must survive the Cancel.
        SetCheck(window, IDC_REPORT_TXT, true);
        SetCheck(window, IDC_REPORT_CURRENT, false);
        // The answer is queued inside the action, just before Browse, so the picker opened by
        // Browse consumes it.
        QueueFolderBrowserAnswer(scratch / "chosen");
        PressButton(window, IDC_REPORT_BROWSE);
        afterBrowse = Controls(window);
        // Browse has already taken the controls into the members, so this later change is lost
        // when the dialog is cancelled.
        SetCheck(window, IDC_REPORT_CSV, false);  // after Browse: lost with Cancel
        PressButton(window, IDC_REPORT_CANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), 0);
    // txt and current come from the edits before Browse, csv is still on from kOpened, and the
    // folder is the one picked.
    const Settings expected{1, 0, 1, scratch / "chosen"};
    EXPECT_EQ(afterBrowse, expected) << "the members are written back into the controls";
    EXPECT_EQ(Members(dialog), expected);
}

TEST_F(ReportOptionsBrowse, ACancelledPickChangesNoFolder) {
    CReportOptionsDlg dialog;
    SetMembers(dialog, kOpened);
    QueueWindowAction([&](HWND window) {
        SetControlText(window, IDC_REPORT_OUTPUT_FOLDER, "/typed/before");
        // An empty answer cancels the picker.
        QueueFolderBrowserAnswer("");
        PressButton(window, IDC_REPORT_BROWSE);
        PressButton(window, IDC_REPORT_CANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), 0);
    // Browse takes the typed folder into the member before opening the picker. That folder stays
    // even after the picker and then the dialog are cancelled.
    EXPECT_EQ(dialog.REPORTOPTIONSOUTPUTFOLDER.str(), "/typed/before")
        << "the typed folder was taken before the picker opened";
}

TEST_F(ReportOptionsBrowse, TheRootIsStoredAsTheRoot) {
    CReportOptionsDlg dialog;
    QueueWindowAction([&](HWND window) {
        // The root is stored as "/" and not emptied, as FolderPathForStorage keeps a bare root.
        QueueFolderBrowserAnswer("/");
        PressButton(window, IDC_REPORT_BROWSE);
        PressButton(window, IDC_REPORT_SAVE_EXIT);
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.REPORTOPTIONSOUTPUTFOLDER.str(), "/");
}

// The real picker window opens on the folder setting with the report options' texts.
TEST_F(ReportOptionsBrowse, ThePickerOpensOnTheFolderSetting) {
    // Only this test installs presenters here. The options dialog and then the picker become real
    // windows, and the picker takes the second action.
    ASSERT_TRUE(afx::InstallWindowPresenters());
    CReportOptionsDlg dialog;
    SetMembers(dialog, Settings{1, 0, 1, scratch.path()});
    std::string caption, title, field;
    bool grabbed = false;
    const std::string png = qbtest::BuildTreePath("tests/dialogs/report_options.png");
    QueueWindowAction([&](HWND window) {
        // The screenshot is of the options dialog, taken before Browse opens the picker.
        grabbed = GrabWindowToPng(window, png);
        PressButton(window, IDC_REPORT_BROWSE);
        PressButton(window, IDC_REPORT_CANCEL);
    });
    QueueWindowAction([&](HWND browser) {
        caption = WindowCaption(browser);
        title = GetControlText(browser, kBrowserTitleId).value_or("");
        field = GetControlText(browser, IDC_PATH_DIALOG_FOLDER_EDIT).value_or("");
        PressButton(browser, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), 0);
    afx::RemoveWindowPresenters();
    EXPECT_EQ(caption, "Folder to save documents to...");
    EXPECT_EQ(title, "Please choose your folder to save documents to...");
    EXPECT_EQ(field, scratch.path());
    ASSERT_TRUE(grabbed);
    EXPECT_GT(QImage(QString::fromStdString(png)).width(), 300);
}

// The folder that a run proposes, the temporary folder in the user's hidden cache folder, is
// taken as it stands: Browse opens on it and OK accepts it without a message.
TEST_F(ReportOptionsBrowse, OkOnTheProposedTemporaryFolderTakesIt) {
    // The cache path contains a "/." component, so it holds a hidden level. It is valid only
    // because the folder is created first.
    const std::string temporary = win::folders::CacheTemporaryFolder();
    ASSERT_TRUE(win::folders::EnsurePrivateFolder(temporary));
    ASSERT_NE(temporary.find("/."), std::string::npos) << temporary;
    ASSERT_TRUE(afx::InstallWindowPresenters());
    CReportOptionsDlg dialog;
    // The member is given a trailing "/". The field and the stored folder must both show the path
    // without it.
    SetMembers(dialog, Settings{1, 0, 1, temporary + "/"});
    std::string field, message;
    QueueWindowAction([&](HWND window) {
        PressButton(window, IDC_REPORT_BROWSE);
        PressButton(window, IDC_REPORT_SAVE_EXIT);
    });
    QueueWindowAction([&](HWND browser) {
        field = GetControlText(browser, IDC_PATH_DIALOG_FOLDER_EDIT).value_or("");
        // If a message box opened, it would take the third action. If OK is still shown
        // afterwards, the picker was not closed, so it is cancelled here to end the test.
        PressButton(browser, IDOK);  // a message box would take the next action
        if (IsControlVisible(browser, IDOK)) PressButton(browser, IDCANCEL);
    });
    QueueWindowAction([&](HWND box) {
        message = GetControlText(box, 0xFFFF).value_or("");
        PressButton(box, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    // When no message box came, the third action is still queued and would reach a later window,
    // so it is cleared here.
    ClearWindowActions();  // the message box's, when none came
    afx::RemoveWindowPresenters();
    EXPECT_EQ(field, temporary);
    // An empty message means no box was shown when OK was pressed on the hidden folder.
    EXPECT_EQ(message, "");
    EXPECT_EQ(dialog.REPORTOPTIONSOUTPUTFOLDER.str(), temporary);
}

}  // namespace
