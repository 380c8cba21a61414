#include "test_dialog.h"

void RegisterTestTemplate() {
    static const bool registered = [] {
        DialogTemplate t{.id = IDD_TEST,
                         .caption = "Test Dialog",
                         .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                         .cx = 300,
                         .cy = 200};
        auto add = [&t](ControlTemplate control) { t.controls.push_back(std::move(control)); };
        add({.id = kGroup, .kind = ControlKind::GroupBox, .text = "Group", .x = 2, .y = 2, .cx = 296, .cy = 150});
        add({.id = kLabel, .kind = ControlKind::Static, .text = "Label", .x = 7, .y = 10, .cx = 50, .cy = 8, .style = SS_RIGHT});
        add({.id = kName, .kind = ControlKind::Edit, .x = 60, .y = 8, .cx = 100, .cy = 12, .style = ES_AUTOHSCROLL | WS_BORDER});
        add({.id = kMessage, .kind = ControlKind::Edit, .x = 60, .y = 24, .cx = 100, .cy = 30,
             .style = ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_BORDER});
        add({.id = kPassword, .kind = ControlKind::Edit, .x = 60, .y = 58, .cx = 100, .cy = 12, .style = ES_PASSWORD});
        add({.id = kReadOnly, .kind = ControlKind::Edit, .x = 60, .y = 72, .cx = 100, .cy = 12, .style = ES_READONLY});
        add({.id = kCount, .kind = ControlKind::Edit, .x = 60, .y = 86, .cx = 40, .cy = 12});
        add({.id = kEnabled, .kind = ControlKind::CheckBox, .text = "Enabled", .x = 60, .y = 100, .cx = 60, .cy = 10});
        add({.id = kMode, .kind = ControlKind::ComboBox, .x = 170, .y = 8, .cx = 120, .cy = 100,
             .style = CBS_DROPDOWN, .items = {kModes[0], kModes[1], kModes[2], kModes[3]}});
        add({.id = kSorted, .kind = ControlKind::ComboBox, .x = 170, .y = 24, .cx = 120, .cy = 100,
             .style = CBS_DROPDOWN | CBS_SORT, .items = {"beta", "Alpha", "gamma"}});
        add({.id = kList, .kind = ControlKind::ListView, .x = 170, .y = 40, .cx = 120, .cy = 60, .style = LVS_REPORT});
        add({.id = kApply, .kind = ControlKind::PushButton, .text = "&Apply", .x = 170, .y = 104, .cx = 50, .cy = 14});
        add({.id = kLimit, .kind = ControlKind::Edit, .x = 110, .y = 86, .cx = 40, .cy = 12});
        add({.id = kHidden, .kind = ControlKind::PushButton, .text = "Hidden", .x = 230, .y = 104, .cx = 50, .cy = 14, .hidden = true});
        add({.id = kThrowStd, .kind = ControlKind::PushButton, .text = "Throw", .x = 7, .y = 130, .cx = 40, .cy = 14});
        add({.id = kThrowFile, .kind = ControlKind::PushButton, .text = "File", .x = 50, .y = 130, .cx = 40, .cy = 14});
        add({.id = kDisabled, .kind = ControlKind::PushButton, .text = "Off", .x = 95, .y = 130, .cx = 40, .cy = 14, .style = WS_DISABLED});
        add({.id = IDOK, .kind = ControlKind::PushButton, .text = "OK", .x = 180, .y = 180, .cx = 50, .cy = 14, .style = BS_DEFPUSHBUTTON});
        add({.id = IDCANCEL, .kind = ControlKind::PushButton, .text = "Cancel", .x = 240, .y = 180, .cx = 50, .cy = 14});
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
END_MESSAGE_MAP()

void CTestDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kList, m_list);
    DDX_Control(pDX, kApply, m_apply);
    DDX_Control(pDX, kMode, m_modeBox);
    DDX_Text(pDX, kLabel, m_label);
    DDX_Text(pDX, kName, m_name);
    DDX_Text(pDX, kMessage, m_message);
    DDX_Text(pDX, kPassword, m_password);
    DDX_Text(pDX, kReadOnly, m_readOnly);
    DDX_Text(pDX, kCount, m_count);
    DDX_Check(pDX, kEnabled, m_enabled);
    DDX_CBString(pDX, kMode, m_mode);
    DDX_CBString(pDX, kSorted, m_sorted);
    DDX_Text(pDX, kLimit, m_limit);
}

BOOL CTestDlg::OnInitDialog() {
    ++initCalls;
    return CDialog::OnInitDialog();
}

BOOL CTestDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F1) ++f1KeyDowns;
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == 'A' && swallowKeyA) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

void CTestDlg::OnModeChange() {
    CString text;
    m_modeBox.GetLBText(m_modeBox.GetCurSel(), text);
    lastModeSelected = text.str();
}
