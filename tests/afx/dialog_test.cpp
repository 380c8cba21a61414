// Dialogs: layout from dialog units, the modal loop answered through automation, the dialog
// keys, message maps and message filtering, modeless windows and their text revisions, and the
// safety net.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>
#include <memory>

#include "afx/automation.h"
#include "afx/message_box_window.h"
#include "afx/message_pump.h"
#include "afx/window_host.h"
#include "afx/window_presenters.h"
#include "test_dialog.h"
#include "win/ui_automation.h"

namespace {

using namespace afx::automation;

// Queues the steps a person would take in the next modal dialog.
void InNextDialog(std::function<void(HWND)> steps) { QueueWindowAction(std::move(steps)); }

// The x base is the average width of the 52 letters, rounded: an advance of 364 gives 364 / 26 =
// 14 and (14 + 1) / 2 = 7. The y base is the font height. px rounds units × base / per to the
// nearest pixel, so 300 units at base 7 and per 4 give (2100 + 2) / 4 = 525.
TEST(DialogLayout, DialogUnitsFollowTheTemplateFontMetrics) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST));
    QWidget* window = afx::detail::FromHandle(dlg.GetSafeHwnd());
    const QFontMetrics metrics(window->font());
    const int baseX =
        (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 +
         1) /
        2;
    const int baseY = metrics.height();
    auto px = [](int units, int base, int per) { return (units * base + per / 2) / per; };
    EXPECT_EQ(window->width(), px(300, baseX, 4));
    EXPECT_EQ(window->height(), px(200, baseY, 8));
    RECT rect;
    dlg.GetDlgItem(kName)->GetWindowRect(&rect);
    dlg.ScreenToClient(&rect);
    EXPECT_EQ(rect.left, px(60, baseX, 4));
    EXPECT_EQ(rect.top, px(8, baseY, 8));
    EXPECT_EQ(rect.right - rect.left, px(100, baseX, 4));
    EXPECT_EQ(rect.bottom - rect.top, px(12, baseY, 8));
    EXPECT_EQ(WindowCaption(dlg.GetSafeHwnd()), "Test Dialog");
    // Hidden and disabled controls cannot be pressed through automation.
    EXPECT_FALSE(IsControlVisible(dlg.GetSafeHwnd(), kHidden));
    EXPECT_FALSE(IsControlEnabled(dlg.GetSafeHwnd(), kDisabled));
    EXPECT_FALSE(PressButton(dlg.GetSafeHwnd(), kDisabled));
    EXPECT_FALSE(PressButton(dlg.GetSafeHwnd(), kHidden));
}

TEST(ModalDialog, OkReadsTheControlsAndEndsWithIdok) {
    CTestDlg dlg;
    dlg.m_name = "old";
    int windowsDuringLoop = 0;
    // The queued steps run once the modal loop is going, when the dialog is the only top-level
    // window.
    InNextDialog([&](HWND window) {
        windowsDuringLoop = static_cast<int>(TopLevelWindows().size());
        EXPECT_EQ(FindWindowByTemplate(IDD_TEST), window);
        EXPECT_EQ(GetControlText(window, kName), "old") << "OnInitDialog wrote the members";
        SetControlText(window, kName, "new");
        PressButton(window, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_name, "new");
    EXPECT_EQ(dlg.initCalls, 1);
    EXPECT_EQ(windowsDuringLoop, 1);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr) << "the window exists only inside DoModal";
    EXPECT_TRUE(TopLevelWindows().empty());
}

// The Cancel button, Escape and the close box all end with IDCANCEL without reading the controls
// into the members.
TEST(ModalDialog, EveryWayOfCancellingKeepsTheMembers) {
    struct Way {
        const char* name;
        std::function<void(HWND)> cancel;
    } ways[] = {
        {"Cancel button", [](HWND w) { PressButton(w, IDCANCEL); }},
        {"Escape", [](HWND w) { SendKey(w, VK_ESCAPE); }},
        {"close box", [](HWND w) { afx::detail::FromHandle(w)->close(); }},
    };
    for (const Way& way : ways) {
        CTestDlg dlg;
        dlg.m_name = "kept";
        InNextDialog([&](HWND window) {
            SetControlText(window, kName, "discarded");
            way.cancel(window);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << way.name;
        EXPECT_EQ(dlg.m_name, "kept") << way.name;
    }
}

// Enter presses the push button that has the focus; elsewhere it runs the default button.
TEST(ModalDialog, EnterPressesTheFocusedPushButtonElseTheDefault) {
    struct Case {
        int focused;
        int result;      // how the dialog ended, 0: still open after Enter
        bool nameTaken;  // the typed name reached the member
        int applyClicks;
    } cases[] = {
        {kName, IDOK, true, 0}, {kEnabled, IDOK, true, 0},      {kMode, IDOK, true, 0},
        {IDOK, IDOK, true, 0},  {IDCANCEL, IDCANCEL, false, 0}, {kApply, 0, false, 1},
    };
    // From an edit, the check box or the combo, Enter runs the default OK. On OK or Cancel it
    // presses that button. On kApply it presses Apply and leaves the dialog open.
    for (const Case& c : cases) {
        CTestDlg dlg;
        int openAfterEnter = -1;
        InNextDialog([&](HWND window) {
            SetControlText(window, kName, "typed");
            CWnd::FromHandle(window)->GetDlgItem(c.focused)->SetFocus();
            SendKey(window, VK_RETURN);
            // If the dialog is still open after Enter, the step cancels so DoModal can return, and
            // the case counts as 0.
            openAfterEnter = FindWindowByTemplate(IDD_TEST) == window;
            if (openAfterEnter) PressButton(window, IDCANCEL);
        });
        const int result = dlg.DoModal();
        EXPECT_EQ(openAfterEnter ? 0 : result, c.result) << c.focused;
        EXPECT_EQ(dlg.m_name == "typed", c.nameTaken) << c.focused;
        EXPECT_EQ(dlg.applyClicks, c.applyClicks) << c.focused;
    }
}

TEST(ModalDialog, EnterInAMultiLineEditWithWantReturnMakesANewLine) {
    CTestDlg dlg;
    bool stillOpen = false;
    InNextDialog([&](HWND window) {
        CWnd::FromHandle(window)->GetDlgItem(kMessage)->SetFocus();
        // kMessage takes Enter as text, so the dialog stays open and the member gets a single
        // CRLF.
        SendKey(window, VK_RETURN);
        stillOpen = FindWindowByTemplate(IDD_TEST) == window;
        PressButton(window, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(dlg.m_message, "\r\n");
}

TEST(ModalDialog, AMessageBoxOfAHandlerRunsInsideTheDialogSLoop) {
    // The presenters make the handler's message box a window that automation can reach.
    ASSERT_TRUE(afx::InstallWindowPresenters());
    CTestDlg dlg;
    std::string question;
    InNextDialog([&](HWND window) {
        // Queued from inside the dialog's steps, these run for the box that kAsk's handler opens,
        // while PressButton(kAsk) is still in the handler; the answer IDYES reaches askAnswer.
        InNextDialog([&](HWND box) {
            question = GetControlText(box, afx::detail::kMessageBoxTextId).value_or("");
            PressButton(box, IDYES);
        });
        PressButton(window, kAsk);
        PressButton(window, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    afx::RemoveWindowPresenters();
    EXPECT_EQ(question, "Sure?");
    EXPECT_EQ(dlg.askAnswer, IDYES);
}

TEST(ModalDialog, OkWithABadIntFieldPromptsAndStaysOpen) {
    CTestDlg dlg;
    bool stillOpen = false;
    InNextDialog([&](HWND window) {
        SetControlText(window, kCount, "many");
        // The first OK prompts about kCount and leaves the dialog open; the corrected value lets
        // the second OK end it, with just the one prompt in all.
        PressButton(window, IDOK);
        stillOpen = FindWindowByTemplate(IDD_TEST) == window;
        SetControlText(window, kCount, "3");
        PressButton(window, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(dlg.m_count, 3);
    ASSERT_EQ(win::automation::RecordedPrompts().size(), 1u);
    EXPECT_EQ(win::automation::RecordedPrompts()[0].request.text, kIntegerPrompt);
}

TEST(MessageMap, CommandsSelectionChangesAndEditChangesReachTheirHandlers) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST));
    HWND window = dlg.GetSafeHwnd();
    const int changesBefore = dlg.nameChanges;
    // Each click of kApply reaches its handler. A combo selection made through automation reports
    // the item, an item not in the list is refused, and typing text fires one edit change.
    EXPECT_TRUE(PressButton(window, kApply));
    EXPECT_TRUE(PressButton(window, kApply));
    EXPECT_EQ(dlg.applyClicks, 2);
    EXPECT_TRUE(SelectComboItem(window, kMode, kModes[2]));
    EXPECT_EQ(dlg.lastModeSelected, kModes[2]);
    EXPECT_FALSE(SelectComboItem(window, kMode, "not an item"));
    EXPECT_TRUE(SetControlText(window, kName, "x"));
    EXPECT_EQ(dlg.nameChanges, changesBefore + 1);
    dlg.m_mode = kModes[1];
    dlg.UpdateData(FALSE);
    EXPECT_EQ(dlg.lastModeSelected, kModes[2]) << "a transfer is no user selection";
}

TEST(MessageMap, PreTranslateMessageSeesKeysBeforeTheControls) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST));
    dlg.ShowWindow(SW_SHOW);
    HWND window = dlg.GetSafeHwnd();
    dlg.GetDlgItem(kName)->SetFocus();
    // PreTranslateMessage sees F1 before any control. The letter then reaches the focused edit as
    // lowercase, until swallowKeyA makes PreTranslateMessage keep it.
    EXPECT_TRUE(SendKey(window, VK_F1));
    EXPECT_EQ(dlg.f1KeyDowns, 1);
    SendKey(window, 'A');
    EXPECT_EQ(GetControlText(window, kName), "a") << "the key reached the focused edit";
    dlg.swallowKeyA = true;
    SendKey(window, 'A');
    EXPECT_EQ(GetControlText(window, kName), "a") << "PreTranslateMessage swallowed it";
}

TEST(ModelessDialog, CreateShowsOnlyWhenAskedAndEndDialogHides) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST));
    EXPECT_FALSE(dlg.IsWindowVisible()) << "template 9001 has no WS_VISIBLE";
    dlg.ShowWindow(SW_SHOW);
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(FindWindowByCaption("Test Dialog"), dlg.GetSafeHwnd());
    // On a modeless dialog OnCancel only hides the window, which keeps its handle and can be
    // renamed and shown again.
    EXPECT_TRUE(PressButton(dlg.GetSafeHwnd(), IDCANCEL));
    EXPECT_FALSE(dlg.IsWindowVisible()) << "OnCancel ended the modeless dialog: hidden";
    EXPECT_NE(dlg.GetSafeHwnd(), nullptr) << "but not destroyed";
    dlg.SetWindowText("Renamed");
    dlg.ShowWindow(SW_SHOW);
    EXPECT_EQ(FindWindowByCaption("Renamed"), dlg.GetSafeHwnd());
}

TEST(ModelessDialog, TheTextRevisionChangesWithEveryTextSetAndOnlyThen) {
    CTestDlg first, second;
    ASSERT_TRUE(first.Create(IDD_TEST));
    ASSERT_TRUE(second.Create(IDD_TEST));
    const HWND window = first.GetSafeHwnd();
    // Each window keeps its own revision, changed only by setting text in that window. No two
    // changes share a value across windows, and a null window reads 0.
    const unsigned long long created = TextRevision(window);
    EXPECT_EQ(TextRevision(window), created) << "reading changes nothing";
    first.GetDlgItem(kName)->SetWindowText("new");
    const unsigned long long changed = TextRevision(window);
    EXPECT_NE(changed, created);
    second.GetDlgItem(kName)->SetWindowText("new");
    EXPECT_EQ(TextRevision(window), changed) << "another window's change is its own";
    EXPECT_NE(TextRevision(second.GetSafeHwnd()), changed) << "no two changes share a value";
    EXPECT_EQ(TextRevision(nullptr), 0u);
}

TEST(ModelessDialog, EnablingAndDisablingControls) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST));
    CWnd* name = dlg.GetDlgItem(kName);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetDlgCtrlID(), kName);
    // EnableWindow answers the previous disabled state: FALSE because the control was enabled,
    // then TRUE because it was disabled. While disabled the control also refuses automation text.
    EXPECT_EQ(name->EnableWindow(FALSE), FALSE);
    EXPECT_FALSE(IsControlEnabled(dlg.GetSafeHwnd(), kName));
    EXPECT_FALSE(SetControlText(dlg.GetSafeHwnd(), kName, "refused"));
    EXPECT_EQ(name->EnableWindow(TRUE), TRUE);
    EXPECT_TRUE(name->IsWindowEnabled());
    // An id that no control has gives null.
    EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);
}

// Controls are found by id while they exist; when the first control of an id goes, the next
// one of that id is found, and a control that is gone is never answered.
TEST(ModelessDialog, ControlsAreFoundByIdWhileTheyExist) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST));
    constexpr UINT kAdded = 777;
    const RECT place{0, 0, 40, 10};
    auto first = std::make_unique<CWnd>();
    auto second = std::make_unique<CWnd>();
    ASSERT_TRUE(first->CreateEx(0, "STATIC", "first", WS_VISIBLE, place, &dlg, kAdded));
    ASSERT_TRUE(second->CreateEx(0, "STATIC", "second", WS_VISIBLE, place, &dlg, kAdded));
    // With two controls of one id, the first created is answered. Deleting a CWnd takes its
    // control away, so the next one is found, and after that none.
    EXPECT_EQ(dlg.GetDlgItem(kAdded), first.get());
    EXPECT_EQ(second->GetDlgCtrlID(), static_cast<int>(kAdded));
    first.reset();
    EXPECT_EQ(dlg.GetDlgItem(kAdded), second.get());
    second.reset();
    EXPECT_EQ(dlg.GetDlgItem(kAdded), nullptr);
}

TEST(SafetyNet, AnExceptionLeavingAHandlerIsShownAndTheDialogLivesOn) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST));
    HWND window = dlg.GetSafeHwnd();
    // Each exception a handler throws is caught and its text shown as a prompt: a std exception's
    // message, or a CFileException's error text. Later clicks still reach their handlers.
    EXPECT_TRUE(PressButton(window, kThrowStd));
    EXPECT_TRUE(PressButton(window, kThrowFile));
    const auto& prompts = win::automation::RecordedPrompts();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].request.text, "Abort!! file 'x.pdf' is locked");
    EXPECT_EQ(prompts[1].request.text, "Access to /out/a.pdf was denied.");
    EXPECT_TRUE(PressButton(window, kApply));
    EXPECT_EQ(dlg.applyClicks, 1);
}

TEST(SafetyNet, AnExceptionInsideAModalLoopDoesNotEndIt) {
    CTestDlg dlg;
    InNextDialog([](HWND window) {
        // The exception raises one prompt but the loop keeps running, so the later OK still ends
        // it with IDOK.
        PressButton(window, kThrowStd);
        PressButton(window, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(win::automation::RecordedPrompts().size(), 1u);
}

// A window deleted by a handler of its own button must not take the button down under it.
class SelfClosingDlg : public CTestDlg {
  public:
    ~SelfClosingDlg() override = default;

  protected:
    // Deletes the dialog while the click on its own button is still being handled.
    void OnCloseMe() { delete this; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SelfClosingDlg, CTestDlg)
ON_BN_CLICKED(kApply, OnCloseMe)
END_MESSAGE_MAP()

TEST(WindowLifetime, AWindowDeletedByItsOwnHandlerGoesAwaySafely) {
    // Made with new because the handler deletes it; the test never deletes it itself.
    auto* dlg = new SelfClosingDlg;
    ASSERT_TRUE(dlg->Create(IDD_TEST));
    dlg->ShowWindow(SW_SHOW);
    HWND window = dlg->GetSafeHwnd();
    EXPECT_TRUE(PressButton(window, kApply));
    EXPECT_EQ(FindWindowByTemplate(IDD_TEST), nullptr);
    // Dispatches whatever is left in the queue, so messages still pending for the deleted window
    // are handled inside this test.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

}  // namespace
