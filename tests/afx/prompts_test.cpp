// The framework's prompts: message boxes through the queue and as real windows, the common file
// dialogs with their flags, and the folder browser with its callbacks and extension.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "afx/afx_message_box.h"
#include "afx/automation.h"
#include "afx/file_dialog.h"
#include "afx/folder_browser.h"
#include "afx/message_box_window.h"
#include "afx/window_host.h"
#include "afx/window_presenters.h"
#include "afx/wnd.h"
#include "scratch_dir.h"
#include "win/ui_automation.h"

namespace {

using namespace afx::automation;

// Fixture for the tests that need real windows: SetUp stops the test when no presenter can be
// installed, and TearDown removes the presenters again so that later plain tests still go through
// the queues and default answers.
class WithRealWindows : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(afx::InstallWindowPresenters()); }
    void TearDown() override { afx::RemoveWindowPresenters(); }
};

// The queued IDNO is taken by the first box only. The second box finds the queue empty and returns
// its default button. Both prompts are recorded in order, with the caption that AfxMessageBox
// supplies itself.
TEST(MessageBoxQueue, AfxMessageBoxTakesTheQueuedAnswerAndIsRecorded) {
    QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(AfxMessageBox("Open the report?", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(AfxMessageBox("Done."), IDOK) << "nobody there: the default button";
    const auto& prompts = win::automation::RecordedPrompts();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].request.caption, "Quirebreak");
    EXPECT_EQ(prompts[0].request.style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(prompts[1].answer, IDOK);
}

// With the headless policy, presenters refuse to install. MB_DEFBUTTON2 on a Yes/No box makes No
// the default, so the box returns IDNO with nothing queued. The policy is global, so it is
// switched back off before the test ends.
TEST(MessageBoxQueue, HeadlessPolicyKeepsRealWindowsAway) {
    afx::SetHeadlessPolicy(true);
    EXPECT_FALSE(afx::InstallWindowPresenters());
    EXPECT_EQ(AfxMessageBox("Continue?", MB_YESNO | MB_DEFBUTTON2), IDNO);
    afx::SetHeadlessPolicy(false);
}

TEST_F(WithRealWindows, MessageBoxIsAWindowWithTextCaptionAndButtons) {
    std::string text, caption;
    bool hasCancel = true;
    // hasCancel starts true so that the final check fails if the action never ran. A Yes/No box
    // has no IDCANCEL control, so the lookup comes back empty. Pressing IDNO closes the box, and
    // that is the value AfxMessageBox returns.
    QueueWindowAction([&](HWND box) {
        text = GetControlText(box, afx::detail::kMessageBoxTextId).value_or("");
        caption = WindowCaption(box);
        hasCancel = GetControlText(box, IDCANCEL).has_value();
        PressButton(box, IDNO);
    });
    EXPECT_EQ(AfxMessageBox("The folder:\n\n/tmp/x\n\ndoes not exist.", MB_YESNO | MB_ICONQUESTION),
              IDNO);
    EXPECT_EQ(text, "The folder:\n\n/tmp/x\n\ndoes not exist.");
    EXPECT_EQ(caption, "Quirebreak");
    EXPECT_FALSE(hasCancel);
    ASSERT_EQ(win::automation::RecordedPrompts().size(), 1u);
    EXPECT_EQ(win::automation::RecordedPrompts()[0].answer, IDNO);
}

// MessageBoxA takes its caption from the caller, and each queued window action is used up by
// exactly one box.
TEST_F(WithRealWindows, PlainMessageBoxAnswersByItsButtonsAndKeys) {
    QueueWindowAction([](HWND box) { PressButton(box, IDCANCEL); });
    EXPECT_EQ(MessageBoxA(nullptr, "Install key missing", "Quirebreak", MB_OKCANCEL), IDCANCEL);
    QueueWindowAction([](HWND box) { PressButton(box, IDOK); });
    EXPECT_EQ(MessageBoxA(nullptr, "Saved.", "Quirebreak", MB_OK | MB_ICONINFORMATION), IDOK);
    QueueMessageBoxAnswer(IDYES);  // a queued answer still comes first
    EXPECT_EQ(MessageBoxA(nullptr, "Go on?", "Quirebreak", MB_YESNO), IDYES);
}

// --- file dialogs ---------------------------------------------------------------------

struct FileDialogBuffers {
    // The buffers live in the same object as ofn, so the pointers set in the constructor stay
    // valid for as long as the object does.
    char file[256] = {};
    char title[99] = {};
    OPENFILENAMEA ofn;
    // maxFile can be set lower than the real 256-byte buffer. A test can then make a path too long
    // without any risk of writing past the array.
    explicit FileDialogBuffers(DWORD flags, const char* defExt = "QBRK", DWORD maxFile = 256) {
        // Display names and patterns alternate, each ending in NUL. The literal's own terminator
        // supplies the closing empty string.
        ofn.lpstrFilter = "*.qbrk\0*.qbrk\0All Files *.*\0*.*\0";
        ofn.lpstrFile = file;
        ofn.nMaxFile = maxFile;
        ofn.lpstrFileTitle = title;
        ofn.nMaxFileTitle = sizeof(title);
        ofn.lpstrTitle = "Load qbrk parameters file";
        ofn.Flags = flags;
        ofn.lpstrDefExt = defExt;
    }
};

constexpr DWORD kOpenFlags = 0x28100C;  // hide read-only, keep folder, file must exist, explorer

// Tracing the table: "setup" with default extension QBRK becomes setup.QBRK, which exists. A
// quoted answer is taken as typed, so "setup" is kept as it is. new.qbrk only needs its folder to
// exist, so nofolder/new.qbrk is refused. An empty answer counts as cancelled.
TEST(FileDialog, QueuedPathIsCheckedAgainstTheFlagsAndCompleted) {
    qbtest::ScratchDir scratch;
    std::ofstream(scratch / "setup.QBRK") << "x";
    std::ofstream(scratch / "setup") << "x";
    const std::string cwd = std::filesystem::current_path().string();
    struct Case {
        std::string answer;
        DWORD flags;
        BOOL chosen;
        std::string path;
    } cases[] = {
        {scratch / "setup.QBRK", kOpenFlags, TRUE, scratch / "setup.QBRK"},
        {scratch / "setup", kOpenFlags, TRUE, scratch / "setup.QBRK"},         // default extension
        {'"' + scratch / "setup" + '"', kOpenFlags, TRUE, scratch / "setup"},  // quoted: as typed
        {'"' + scratch / "none" + '"', kOpenFlags, FALSE, ""},
        {scratch / "missing.qbrk", kOpenFlags, FALSE, ""},  // must exist
        {scratch / "new.qbrk", OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST, TRUE, scratch / "new.qbrk"},
        {scratch / "nofolder/new.qbrk", OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST, FALSE, ""},
        {"", kOpenFlags, FALSE, ""},  // cancelled
    };
    // Fresh buffers for each case mean a refused case is checked against an empty buffer rather
    // than one left over from the previous case.
    for (const Case& c : cases) {
        FileDialogBuffers dialog(c.flags);
        QueueFileDialogAnswer(c.answer);
        EXPECT_EQ(GetOpenFileNameA(&dialog.ofn), c.chosen) << c.answer;
        EXPECT_EQ(std::string(dialog.file), c.path) << c.answer;
        if (c.chosen) {
            // The title buffer receives only the final name component of the chosen path.
            EXPECT_STREQ(dialog.title, std::filesystem::path(c.path).filename().c_str());
        }
        // Every case's flags keep the folder, so the process's current directory must be the same
        // after each case.
        EXPECT_EQ(std::filesystem::current_path().string(), cwd) << "OFN_NOCHANGEDIR";
    }
    // Only the first prompt is checked: its kind, and a caption that comes from lpstrTitle.
    const auto& prompts = win::automation::RecordedPrompts();
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts[0].request.kind, win::automation::PromptKind::FileDialog);
    EXPECT_EQ(prompts[0].request.caption, "Load qbrk parameters file");
}

// Without OFN_NOCHANGEDIR, choosing scratch/log with default extension TXT yields log.TXT and
// moves the current directory to scratch. Both sides go through canonical so that a symbolic link
// in either path does not matter.
TEST(FileDialog, WithoutNoChangeDirTheCurrentFolderFollowsTheChoice) {
    qbtest::ScratchDir scratch;
    const auto cwd = std::filesystem::current_path();
    FileDialogBuffers dialog(OFN_OVERWRITEPROMPT, "TXT");
    QueueFileDialogAnswer(scratch / "log");
    EXPECT_EQ(GetSaveFileNameA(&dialog.ofn), TRUE);
    EXPECT_EQ(std::string(dialog.file), scratch / "log.TXT");
    EXPECT_EQ(std::filesystem::canonical(std::filesystem::current_path()),
              std::filesystem::canonical(scratch.path()));
    // The old directory is restored before ScratchDir is destroyed, so the scratch folder is not
    // removed while the process is inside it.
    std::filesystem::current_path(cwd);
}

// The answer is 28 characters plus its NUL, and the declared buffer holds only 16, so the call
// returns FALSE and the buffer holds an empty string. With a null default extension, nothing would
// be appended anyway.
TEST(FileDialog, APathLongerThanTheBufferIsRefused) {
    FileDialogBuffers dialog(0, nullptr, 16);
    QueueFileDialogAnswer("/tmp/a-rather-long-name.qbrk");
    EXPECT_EQ(GetSaveFileNameA(&dialog.ofn), FALSE);
    EXPECT_STREQ(dialog.file, "");
}

TEST_F(WithRealWindows, FileDialogIsARealWindowThatCanBeCancelled) {
    FileDialogBuffers dialog(kOpenFlags);
    std::string caption;
    QueueWindowAction([&](HWND window) {
        caption = WindowCaption(window);
        // Closing the window's widget directly is the same as cancelling, so GetOpenFileNameA
        // returns FALSE.
        afx::detail::FromHandle(window)->close();
    });
    EXPECT_EQ(GetOpenFileNameA(&dialog.ofn), FALSE);
    EXPECT_EQ(caption, "Load qbrk parameters file");
}

// --- folder browser -------------------------------------------------------------------------

// What a caller of the browser does: an edit 14148 above the tree, OK subclassed to check the
// typed path first, every event recorded.
struct BrowserExtension {
    // Sub is attached to the browser window in the callback. It routes the OK click and changes in
    // edit 14148 to the owning BrowserExtension.
    class Sub : public CWnd {
      public:
        // Null until the BFFM_INITIALIZED callback sets it, which happens before subclassing, so
        // the handlers never see it unset.
        BrowserExtension* owner = nullptr;

      protected:
        // The base OK handling is not called, so the browser closes only if OnBrowseOK ends it.
        void OnOK() { owner->OnBrowseOK(); }
        void OnEditChange() {
            CString text;
            GetDlgItem(14148)->GetWindowText(text);
            // Updated on every change to the edit, so it always holds the last text typed or set
            // there.
            owner->typed = text.str();
        }
        DECLARE_MESSAGE_MAP()
    };

    Sub sub;
    CEdit edit;
    // Saved at initialisation so that OnBrowseOK can end the dialog.
    HWND browser = nullptr;
    // One entry per BFFM_SELCHANGED event, with an empty string when the item has no file-system
    // path.
    std::vector<std::string> selections;
    std::string typed;
    bool acceptTyped = true;
    bool accepted = false;
    // Counts BFFM_INITIALIZED events; the tests expect exactly one for each browse.
    int initialised = 0;
    std::string initialFolder;

    void OnBrowseOK() {
        if (!acceptTyped) return;  // refused: the browser stays open
        accepted = true;
        EndDialog(browser, IDOK);
    }

    static int Callback(HWND hwnd, UINT event, LPARAM lParam, LPARAM data) {
        // data is the lParam that Browse put into BROWSEINFOA, which is this object.
        auto* self = reinterpret_cast<BrowserExtension*>(data);
        if (event == BFFM_INITIALIZED) {
            ++self->initialised;
            self->browser = hwnd;
            CWnd* window = CWnd::FromHandle(hwnd);
            // This caption, rather than lpszTitle, is what the recorded prompt reports as its
            // caption.
            window->SetWindowText("Folder to save documents to...");
            self->sub.owner = self;
            EXPECT_TRUE(self->sub.SubclassWindow(hwnd));
            window->GetDlgItem(kBrowserStatusId)->ShowWindow(SW_HIDE);
            RECT tree;
            window->GetDlgItem(kBrowserTreeId)->GetWindowRect(&tree);
            // CreateEx expects coordinates in the parent's client area, so the tree's screen
            // rectangle is converted first.
            window->ScreenToClient(&tree);
            // Example: a tree whose top is at 40 gives an edit from 13 to 36, so it is 23 high,
            // sits 4 above the tree, and has the tree's left and right edges.
            const RECT edit{tree.left, tree.top - 27, tree.right, tree.top - 4};
            EXPECT_TRUE(self->edit.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "",
                                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                                            edit, window, 14148));
            self->edit.SetFont(window->GetFont());
            // A TRUE wParam means lParam is a path string. The resulting selection change is the
            // first entry in selections.
            SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE,
                         reinterpret_cast<LPARAM>(self->initialFolder.c_str()));
        } else if (event == BFFM_SELCHANGED) {
            char path[MAX_PATH];
            const bool ok = SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lParam), path);
            self->selections.push_back(ok ? path : "");
            // OK is enabled only when the selected item maps to a file-system path.
            SendMessageA(hwnd, BFFM_ENABLEOK, 0, ok);
            SendMessageA(hwnd, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
            // Mirrors the selection into the edit, which raises EN_CHANGE and so updates typed.
            CWnd::FromHandle(hwnd)->GetDlgItem(14148)->SetWindowText(ok ? path : "");
        }
        return 0;
    }

    // The returned item list belongs to the caller and must be freed with the shell allocator, as
    // PathOf does.
    LPITEMIDLIST Browse() {
        char name[MAX_PATH] = {};
        BROWSEINFOA info;
        info.pszDisplayName = name;
        info.lpszTitle = "Please choose your folder to save documents to...";
        info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
        info.lpfn = &Callback;
        info.lParam = reinterpret_cast<LPARAM>(this);
        return SHBrowseForFolderA(&info);
    }
};

// Connects Sub's handlers to the OK button and to edit 14148 by their control IDs.
BEGIN_MESSAGE_MAP(BrowserExtension::Sub, CWnd)
ON_BN_CLICKED(IDOK, OnOK)
ON_EN_CHANGE(14148, OnEditChange)
END_MESSAGE_MAP()

std::string PathOf(LPITEMIDLIST item) {
    char path[MAX_PATH];
    // The path is copied into a string before the item is freed, so the result does not depend on
    // the freed memory.
    const std::string result = SHGetPathFromIDListA(item, path) ? path : "";
    IMalloc* allocator = nullptr;
    if (SHGetMalloc(&allocator) == S_OK) {
        allocator->Free(item);
        // Releases the reference that SHGetMalloc handed out.
        allocator->Release();
    }
    return result;
}

// Only out exists, so the browser selects out as the nearest existing folder, while the full typed
// path stays in the edit. The OK check passes and out is the folder returned. The subclass is gone
// once the browser's window is destroyed.
TEST(FolderBrowser, QueuedAnswerGoesThroughTheCallerSExtension) {
    qbtest::ScratchDir scratch;
    std::filesystem::create_directories(scratch / "out");
    BrowserExtension picker;
    picker.initialFolder = scratch.path();
    QueueFolderBrowserAnswer(scratch / "out/new/deeper");
    LPITEMIDLIST chosen = picker.Browse();
    EXPECT_EQ(picker.initialised, 1);
    ASSERT_GE(picker.selections.size(), 2u);
    EXPECT_EQ(picker.selections.front(), scratch.path()) << "the initial selection";
    EXPECT_EQ(picker.selections.back(), scratch / "out") << "the nearest existing folder";
    EXPECT_EQ(picker.typed, scratch / "out/new/deeper") << "typed into edit 14148";
    EXPECT_TRUE(picker.accepted);
    EXPECT_EQ(PathOf(chosen), scratch / "out");
    EXPECT_EQ(picker.sub.GetSafeHwnd(), nullptr) << "the subclass ends with the browser";
    ASSERT_EQ(win::automation::RecordedPrompts().size(), 1u);
    EXPECT_EQ(win::automation::RecordedPrompts()[0].request.text,
              "Please choose your folder to save documents to...");
    EXPECT_EQ(win::automation::RecordedPrompts()[0].request.caption,
              "Folder to save documents to...");
}

// If the extension refuses OK, the queued answer cannot finish with a choice, so the result is
// null. An empty answer cancels. With no answer and no presenter, the callback still initialises
// once before the browser returns null.
TEST(FolderBrowser, RefusedOrCancelledAnswersChooseNothing) {
    qbtest::ScratchDir scratch;
    BrowserExtension refusing;
    refusing.initialFolder = scratch.path();
    refusing.acceptTyped = false;
    QueueFolderBrowserAnswer(scratch.path());
    EXPECT_EQ(refusing.Browse(), nullptr);

    BrowserExtension cancelled;
    cancelled.initialFolder = scratch.path();
    QueueFolderBrowserAnswer("");
    EXPECT_EQ(cancelled.Browse(), nullptr);
    EXPECT_FALSE(cancelled.accepted);

    BrowserExtension unanswered;  // nobody there and no real window: cancelled
    unanswered.initialFolder = scratch.path();
    EXPECT_EQ(unanswered.Browse(), nullptr);
    EXPECT_EQ(unanswered.initialised, 1);
}

TEST_F(WithRealWindows, FolderBrowserWindowHasTheExtensionAboveTheTree) {
    qbtest::ScratchDir scratch;
    BrowserExtension picker;
    picker.initialFolder = scratch.path();
    bool statusHidden = false, editAboveTree = false;
    std::string caption;
    QueueWindowAction([&](HWND browser) {
        caption = WindowCaption(browser);
        statusHidden = !IsControlVisible(browser, kBrowserStatusId);
        RECT edit, tree;
        CWnd::FromHandle(browser)->GetDlgItem(14148)->GetWindowRect(&edit);
        CWnd::FromHandle(browser)->GetDlgItem(kBrowserTreeId)->GetWindowRect(&tree);
        // Checks the layout made in the callback: the edit's bottom is 4 above the tree's top, and
        // both share the same left edge.
        editAboveTree = edit.bottom == tree.top - 4 && edit.left == tree.left;
        SetControlText(browser, 14148, scratch.path());
        // OK goes through Sub's handler, which sets accepted and ends the dialog with IDOK.
        PressButton(browser, IDOK);
    });
    LPITEMIDLIST chosen = picker.Browse();
    EXPECT_EQ(caption, "Folder to save documents to...");
    EXPECT_TRUE(statusHidden);
    EXPECT_TRUE(editAboveTree);
    EXPECT_TRUE(picker.accepted);
    EXPECT_EQ(PathOf(chosen), scratch.path());
}

}  // namespace
