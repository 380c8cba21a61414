// The folder picker on the framework's folder browser: answered through the prompt queue as the
// command line answers it, and as a real window driven through the automation interface (its
// field above the tree, OK following the field, the check on OK with its messages, the initial
// selection), with a screenshot.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <optional>
#include <string>

#include "afx/automation.h"
#include "afx/window_presenters.h"
#include "dialogs/path_dialog.h"
#include "file_bytes.h"
#include "scratch_dir.h"
#include "win/file_system.h"
#include "win/path_style.h"
#include "win/ui_automation.h"

namespace {

namespace fs = std::filesystem;
using namespace afx::automation;

constexpr const char* kCaption = "Folder to save documents to...";
constexpr const char* kTitle = "Please choose your folder to save documents to...";

// Runs one modal picker on initialFolder and hands back DoModal's result. In these tests that is 1
// for an accepted folder and -1 for a cancel or a refused path. The chosen folder is read only
// after DoModal returns, and only when the caller passes a string for it.
int Pick(const char* initialFolder, std::string* chosen = nullptr) {
    CPathDialog picker(kCaption, kTitle, initialFolder, nullptr);
    const int result = picker.DoModal();
    if (chosen) *chosen = picker.GetFolderPath().str();
    return result;
}

// --- answered through the queue ----------------------------------------------------------------

TEST(FolderPickerQueued, AcceptsATypedExistingFolder) {
    qbtest::ScratchDir scratch;
    // The folder exists before the pick, so no create question is asked. The single recorded
    // prompt below depends on that.
    fs::create_directories(scratch / "out");
    // The queue answers the folder browser prompt with this path, as the command line would answer
    // it.
    QueueFolderBrowserAnswer(scratch / "out");
    std::string chosen;
    EXPECT_EQ(Pick(scratch.path().c_str(), &chosen), 1);
    EXPECT_EQ(chosen, scratch / "out");
    // Prompts are recorded in the order they are asked. The listener in the test main clears them
    // before each test, so only this test's prompts are counted here.
    const auto& prompts = win::automation::RecordedPrompts();
    ASSERT_EQ(prompts.size(), 1u) << "no question for an existing folder";
    EXPECT_EQ(prompts[0].request.kind, win::automation::PromptKind::FolderBrowser);
    EXPECT_EQ(prompts[0].request.caption, kCaption);
    EXPECT_EQ(prompts[0].request.text, kTitle);
}

TEST(FolderPickerQueued, CreatesANewFolderTwoLevelsDownAfterOneYes) {
    qbtest::ScratchDir scratch;
    // Neither new nor new/deeper exists. One yes creates both levels, which gives exactly two
    // prompts: the browser and the create question.
    QueueFolderBrowserAnswer(scratch / "new/deeper");
    QueueMessageBoxAnswer(IDYES);
    std::string chosen;
    EXPECT_EQ(Pick(scratch.path().c_str(), &chosen), 1);
    EXPECT_EQ(chosen, scratch / "new/deeper");
    EXPECT_TRUE(fs::is_directory(scratch / "new/deeper"));
    EXPECT_EQ(win::automation::RecordedPrompts().size(), 2u);
}

TEST(FolderPickerQueued, RefusedPathsLeaveNothingChosen) {
    qbtest::ScratchDir scratch;
    // The trailing separator fails the path rules, so the picker shows the invalid message. The
    // call ends with -1 after exactly two prompts.
    QueueFolderBrowserAnswer(scratch / "out/");  // trailing separator: invalid
    EXPECT_EQ(Pick(scratch.path().c_str()), -1);
    ASSERT_EQ(win::automation::RecordedPrompts().size(), 2u);
    // Prompt 0 is the browser and prompt 1 is the message. The refused path appears in the message
    // exactly as it was typed.
    EXPECT_EQ(win::automation::RecordedPrompts()[1].request.text,
              "The folder:\n\n" + (scratch / "out/") + "\n\nis invalid. Please reenter.");

    QueueFolderBrowserAnswer(scratch / "declined");
    // A no to the create question ends the pick with -1, and nothing is made on disk.
    QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(Pick(scratch.path().c_str()), -1);
    EXPECT_FALSE(fs::exists(scratch / "declined"));
}

TEST(FolderPickerQueued, CancelAnswersMinusOneThoughAFolderWasSelected) {
    qbtest::ScratchDir scratch;
    // An empty answer is how the queue cancels the browser.
    QueueFolderBrowserAnswer("");
    EXPECT_EQ(Pick(scratch.path().c_str()), -1);
    // The queue is now empty and this test installs no window presenters, so the second pick has
    // nobody to answer it and returns -1.
    EXPECT_EQ(Pick(scratch.path().c_str()), -1) << "nobody there and no window: cancelled";
}

// --- as a real window ----------------------------------------------------------------------------

class FolderPickerWindow : public testing::Test {
  protected:
    // The presenters turn the dialogs into real windows for the queued window actions to drive.
    // ASSERT stops the test if they cannot be installed.
    void SetUp() override { ASSERT_TRUE(afx::InstallWindowPresenters()); }
    // The test main's listener also removes the presenters at the end of each test. Removing them
    // here keeps each fixture self-contained.
    void TearDown() override { afx::RemoveWindowPresenters(); }

    qbtest::ScratchDir scratch;
};

// A missing control reads as "<no field>", so it can never equal an expected path or an empty
// text.
std::string FieldText(HWND browser) {
    return GetControlText(browser, IDC_PATH_DIALOG_FOLDER_EDIT).value_or("<no field>");
}

TEST_F(FolderPickerWindow, ShowsTheFieldAboveTheTreeAndOkFollowsIt) {
    std::string caption, title, initialField;
    // Each flag starts opposite to the value the test expects. If the window action never runs,
    // every one of these checks fails.
    bool statusHidden = false, okAtStart = false, okWhenEmpty = true, okWhenTyped = false;
    RECT field{}, tree{};
    std::string png = qbtest::BuildTreePath("tests/dialogs/folder_picker.png");
    bool grabbed = false;
    // The action runs on the next window that appears and receives its handle. Results are
    // captured by reference and checked only after DoModal returns.
    QueueWindowAction([&](HWND browser) {
        caption = WindowCaption(browser);
        title = GetControlText(browser, kBrowserTitleId).value_or("");
        statusHidden = !IsControlVisible(browser, kBrowserStatusId);
        // Both rectangles are taken in screen coordinates, so the field and the tree can be
        // compared directly.
        CWnd::FromHandle(browser)->GetDlgItem(IDC_PATH_DIALOG_FOLDER_EDIT)->GetWindowRect(&field);
        CWnd::FromHandle(browser)->GetDlgItem(kBrowserTreeId)->GetWindowRect(&tree);
        initialField = FieldText(browser);
        okAtStart = IsControlEnabled(browser, IDOK);
        // The screenshot is taken before the field is edited, so it shows the window as it first
        // opens.
        grabbed = GrabWindowToPng(browser, png);
        SetControlText(browser, IDC_PATH_DIALOG_FOLDER_EDIT, "");
        okWhenEmpty = IsControlEnabled(browser, IDOK);
        // The typed folder does not exist, yet OK is enabled: OK depends only on the field having
        // text, not on the path being valid.
        SetControlText(browser, IDC_PATH_DIALOG_FOLDER_EDIT, scratch / "typed");
        okWhenTyped = IsControlEnabled(browser, IDOK);
        PressButton(browser, IDCANCEL);
    });
    EXPECT_EQ(Pick(scratch.path().c_str()), -1) << "Cancel with a path typed";
    EXPECT_EQ(caption, kCaption);
    EXPECT_EQ(title, kTitle);
    EXPECT_TRUE(statusHidden);
    EXPECT_EQ(field.left, tree.left);
    EXPECT_EQ(field.right, tree.right);
    // Together with the next check, this means the field is 23 pixels tall (27 - 4) and ends 4
    // pixels above the top of the tree.
    EXPECT_EQ(field.top, tree.top - 27);
    EXPECT_EQ(field.bottom, tree.top - 4);
    EXPECT_EQ(initialField, scratch.path()) << "the initial folder is selected and shown";
    EXPECT_TRUE(okAtStart);
    EXPECT_FALSE(okWhenEmpty);
    EXPECT_TRUE(okWhenTyped);
    EXPECT_FALSE(fs::exists(scratch / "typed"));
    ASSERT_TRUE(grabbed);
    const QImage image(QString::fromStdString(png));
    EXPECT_GT(image.width(), 300);
}

TEST_F(FolderPickerWindow, AnInvalidPathIsToldAndTheFieldGetsTheFocusBack) {
    std::string message;
    bool openAfterMessage = false;
    std::optional<int> focused;
    QueueWindowAction([&](HWND browser) {
        SetControlText(browser, IDC_PATH_DIALOG_FOLDER_EDIT, scratch / "a?b");
        // The message box is the next window, so the second queued action runs inside this call
        // and closes the box before PressButton returns. The order of the two QueueWindowAction
        // calls matters.
        PressButton(browser, IDOK);  // the message box takes the next action
        openAfterMessage = IsControlVisible(browser, IDOK);
        focused = FocusedControl(browser);
        // After the message, an existing folder is accepted and closes the picker with 1.
        SetControlText(browser, IDC_PATH_DIALOG_FOLDER_EDIT, scratch.path());
        PressButton(browser, IDOK);
    });
    QueueWindowAction([&](HWND box) {
        message = GetControlText(box, 0xFFFF).value_or("");
        PressButton(box, IDOK);
    });
    std::string chosen;
    EXPECT_EQ(Pick(scratch.path().c_str(), &chosen), 1);
    EXPECT_EQ(message, "The folder:\n\n" + (scratch / "a?b") + "\n\nis invalid. Please reenter.");
    EXPECT_TRUE(openAfterMessage);
    EXPECT_EQ(focused, IDC_PATH_DIALOG_FOLDER_EDIT);
    EXPECT_EQ(chosen, scratch.path());
}

TEST_F(FolderPickerWindow, ASelectionInTheTreeIsShownInTheFieldAndStatusLine) {
    fs::create_directories(scratch / "other");
    const std::string other = scratch / "other";
    std::string field, status;
    QueueWindowAction([&](HWND browser) {
        // With wParam TRUE, BFFM_SETSELECTIONA takes a path string in lParam. Setting the
        // selection this way must update both the field and the status line.
        SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(other.c_str()));
        field = FieldText(browser);
        status = GetControlText(browser, kBrowserStatusId).value_or("");
        PressButton(browser, IDOK);
    });
    std::string chosen;
    EXPECT_EQ(Pick(scratch.path().c_str(), &chosen), 1);
    EXPECT_EQ(field, other);
    EXPECT_EQ(status, other);
    EXPECT_EQ(chosen, other);
}

TEST_F(FolderPickerWindow, OnlyAMissingInitialFolderMeansTheCurrentDirectory) {
    // The override makes the current directory the scratch folder, so a null initial folder
    // resolves to a known path.
    win::testing::SetCurrentDirectoryOverride(scratch.path().c_str());
    // The text "<not run>" makes the checks fail if the second action is never reached.
    std::string fromNull, fromEmpty = "<not run>";
    bool okWhenEmpty = true;
    QueueWindowAction([&](HWND browser) {
        fromNull = FieldText(browser);
        PressButton(browser, IDCANCEL);
    });
    QueueWindowAction([&](HWND browser) {
        fromEmpty = FieldText(browser);
        okWhenEmpty = IsControlEnabled(browser, IDOK);
        PressButton(browser, IDCANCEL);
    });
    // The two picks take the two queued actions in order: the first for null, the second for an
    // empty text.
    EXPECT_EQ(Pick(nullptr), -1);
    EXPECT_EQ(Pick(""), -1);
    win::testing::SetCurrentDirectoryOverride("");
    EXPECT_EQ(fromNull, scratch.path());
    EXPECT_EQ(fromEmpty, "") << "an empty text selects nothing";
    EXPECT_FALSE(okWhenEmpty) << "an empty field keeps OK disabled";
}

// Enter in the field accepts the folder; Enter on Cancel cancels.
TEST_F(FolderPickerWindow, EnterPressesTheFocusedButtonElseOk) {
    QueueWindowAction([&](HWND browser) {
        SetControlText(browser, IDC_PATH_DIALOG_FOLDER_EDIT, scratch.path());
        // A valid path is in the field, but Enter with the focus on Cancel must still cancel. The
        // first pick therefore returns -1.
        CWnd::FromHandle(browser)->GetDlgItem(IDCANCEL)->SetFocus();
        SendKey(browser, VK_RETURN);
    });
    QueueWindowAction([&](HWND browser) {
        SetControlText(browser, IDC_PATH_DIALOG_FOLDER_EDIT, scratch.path());
        CWnd::FromHandle(browser)->GetDlgItem(IDC_PATH_DIALOG_FOLDER_EDIT)->SetFocus();
        SendKey(browser, VK_RETURN);
    });
    std::string chosen;
    // The picks consume the actions in queue order, so the Cancel case comes first.
    EXPECT_EQ(Pick(nullptr), -1);
    EXPECT_EQ(Pick(nullptr, &chosen), 1);
    EXPECT_EQ(chosen, scratch.path());
}

// In the Windows form a folder of the tree that is not on a drive letter cannot be chosen.
TEST_F(FolderPickerWindow, ASelectionNotOnADriveLetterDisablesOkAndEmptiesTheField) {
    // The Windows path form is held for the whole test. The scratch path has no drive letter, so
    // the initial selection leaves the field empty and OK disabled.
    const win::paths::ScopedStyle windows(win::paths::PathStyle::Windows);
    std::string field = "<not run>";
    bool ok = true;
    QueueWindowAction([&](HWND browser) {
        field = FieldText(browser);
        ok = IsControlEnabled(browser, IDOK);
        PressButton(browser, IDCANCEL);
    });
    EXPECT_EQ(Pick(scratch.path().c_str()), -1);
    EXPECT_EQ(field, "");
    EXPECT_FALSE(ok);
}

}  // namespace
