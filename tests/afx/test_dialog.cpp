/*
 * Registers the test dialog's template and wires the dialog declared in the header to it: handlers
 * for its buttons, edit and combo box, data exchange between its members and controls, and two
 * overrides that count what reaches them. The template is built only once per process, however
 * many dialogs are constructed, because each constructor calls the registration. Data exchange
 * binds three control wrappers first and then moves text, numbers, the check state and combo
 * strings. OnModeChange reads through m_modeBox, so it depends on that binding having been made by
 * data exchange.
 */
#include "test_dialog.h"

// The static local's initialiser runs the lambda on the first call only, and C++ makes that
// initialisation happen once even across threads, so later calls return at once.
void RegisterTestTemplate() {
    static const bool registered = [] {
        DialogTemplate t;
        t.id = IDD_TEST;
        t.caption = "Test Dialog";
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
        t.cx = 300;
        t.cy = 200;
        using K = ControlKind;
        // Handlers and the item lists below refer to controls by their position in this list
        // (index 8 is kMode, 9 is kSorted, 13 is kHidden), so inserting or reordering entries here
        // breaks those lines.
        t.controls = {
            MakeControl(kGroup, K::GroupBox, "Group", 2, 2, 296, 150),
            MakeControl(kLabel, K::Static, "Label", 7, 10, 50, 8, SS_RIGHT),
            MakeControl(kName, K::Edit, "", 60, 8, 100, 12, ES_AUTOHSCROLL | WS_BORDER),
            MakeControl(kMessage, K::Edit, "", 60, 24, 100, 30,
                        ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_BORDER),
            MakeControl(kPassword, K::Edit, "", 60, 58, 100, 12, ES_PASSWORD),
            MakeControl(kReadOnly, K::Edit, "", 60, 72, 100, 12, ES_READONLY),
            MakeControl(kCount, K::Edit, "", 60, 86, 40, 12),
            MakeControl(kEnabled, K::CheckBox, "Enabled", 60, 100, 60, 10),
            MakeControl(kMode, K::ComboBox, "", 170, 8, 120, 100, CBS_DROPDOWN),
            MakeControl(kSorted, K::ComboBox, "", 170, 24, 120, 100, CBS_DROPDOWN | CBS_SORT),
            MakeControl(kList, K::ListView, "", 170, 40, 120, 60, LVS_REPORT),
            MakeControl(kApply, K::PushButton, "&Apply", 170, 104, 50, 14),
            MakeControl(kLimit, K::Edit, "", 110, 86, 40, 12),
            MakeControl(kHidden, K::PushButton, "Hidden", 230, 104, 50, 14),
            MakeControl(kThrowStd, K::PushButton, "Throw", 7, 130, 40, 14),
            MakeControl(kThrowFile, K::PushButton, "File", 50, 130, 40, 14),
            MakeControl(kDisabled, K::PushButton, "Off", 95, 130, 40, 14, WS_DISABLED),
            MakeControl(kAsk, K::PushButton, "Ask", 140, 130, 40, 14),
            MakeControl(IDOK, K::PushButton, "OK", 180, 180, 50, 14, BS_DEFPUSHBUTTON),
            MakeControl(IDCANCEL, K::PushButton, "Cancel", 240, 180, 50, 14),
        };
        // kMode gets the four kModes strings in their given order.
        t.controls[8].items = {kModes[0], kModes[1], kModes[2], kModes[3]};
        // Deliberately out of order: with CBS_SORT the box should not keep the order given here.
        t.controls[9].items = {"beta", "Alpha", "gamma"};
        t.controls[13].hidden = true;
        RegisterDialogTemplate(std::move(t));
        return true;
    }();
    (void)registered;
}

BEGIN_MESSAGE_MAP(CTestDlg, CDialog)
ON_BN_CLICKED(kApply, OnApply)
ON_EN_CHANGE(kName, OnNameChange)
ON_CBN_SELCHANGE(kMode, OnModeChange)
ON_BN_CLICKED(kThrowStd, OnThrowStd)
ON_BN_CLICKED(kThrowFile, OnThrowFile)
ON_BN_CLICKED(kAsk, OnAsk)
END_MESSAGE_MAP()

void CTestDlg::DoDataExchange(CDataExchange* pDX) {
    // The base exchange runs first, before this dialog's own bindings.
    CDialog::DoDataExchange(pDX);
    // The DDX_Control lines attach m_list, m_apply and m_modeBox to their controls, so they work
    // only after an exchange has run.
    DDX_Control(pDX, kList, m_list);
    DDX_Control(pDX, kApply, m_apply);
    DDX_Control(pDX, kMode, m_modeBox);
    DDX_Text(pDX, kLabel, m_label);
    DDX_Text(pDX, kName, m_name);
    DDX_Text(pDX, kMessage, m_message);
    DDX_Text(pDX, kPassword, m_password);
    DDX_Text(pDX, kReadOnly, m_readOnly);
    // An int member exchanged as text. With no Qt application the exchange does nothing, so
    // m_count keeps the value the caller set.
    DDX_Text(pDX, kCount, m_count);
    DDX_Check(pDX, kEnabled, m_enabled);
    DDX_CBString(pDX, kMode, m_mode);
    DDX_CBString(pDX, kSorted, m_sorted);
    DDX_Text(pDX, kLimit, m_limit);
}

// initCalls lets tests see how often initialisation ran; the base call does the initial exchange
// and sets the return value.
BOOL CTestDlg::OnInitDialog() {
    ++initCalls;
    return CDialog::OnInitDialog();
}

BOOL CTestDlg::PreTranslateMessage(MSG* pMsg) {
    // F1 is only counted and still goes on to the base class.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F1) ++f1KeyDowns;
    // Returning TRUE when swallowKeyA is set keeps an 'A' key-down from being dispatched at all.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == 'A' && swallowKeyA) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

// Takes the text of the current selection from the combo, not from m_mode, which changes only on
// the next exchange.
void CTestDlg::OnModeChange() {
    CString text;
    m_modeBox.GetLBText(m_modeBox.GetCurSel(), text);
    lastModeSelected = text.str();
}
