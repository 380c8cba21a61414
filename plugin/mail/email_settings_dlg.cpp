/*
 * Holds every e-mail setting in the global g_emailSettings and edits the settings in a modal
 * dialog built from an in-code template. DoDataExchange pairs each control with its member.
 * UpdateData(TRUE) copies the edits into the members that the sender, the e-mail phase and the
 * recipient finder read, and UpdateData(FALSE) copies the members back into the controls. The Set
 * and View buttons work on EMAILLOGFILE.
 */
#include "mail/email_settings_dlg.h"

#include "afx/file_dialog.h"
#include "win/shell_execute.h"

// This one instance holds the live settings. The dialog is shown on this object, so the values
// last between showings.
CEmailSettingsDlg g_emailSettings;

namespace {

// A single-line edit that scrolls sideways instead of stopping at the box edge, reachable with
// Tab.
constexpr DWORD kEdit = WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
// A check box that toggles itself on click, so DDX_Check only has to read its state.
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;

// Template 132: "Config" on the left, "Options" and "Matching options" on the right, the two
// closing buttons under them.
DialogTemplate EmailSettingsTemplate() {
    DialogTemplate t;
    t.id = IDD_EMAIL_SETTINGS;
    t.caption = "Email Settings";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 583;
    t.cy = 294;
    using K = ControlKind;
    // A right-aligned caption 8 units high, spanning x 14 to 72, which leaves a gap of 3 before
    // the fields at x 75.
    auto label = [](const char* text, int x, int y, int cx) {
        return MakeControl(IDC_STATIC, K::Static, text, x, y, cx, 8, SS_RIGHT);
    };
    t.controls = {
        MakeControl(IDC_STATIC, K::GroupBox, "Config", 7, 7, 322, 259),
        MakeControl(IDC_USEOUTLOOK, K::CheckBox, "Use Microsoft outlook instead of stmp server", 14,
                    20, 220, 10, kCheck),
        label("SMTP Server:", 14, 38, 58),
        MakeControl(IDC_EMAILSMTP, K::Edit, "", 75, 36, 180, 12, kEdit),
        MakeControl(IDC_SEND_TEST, K::PushButton, "&Send Test", 261, 35, 60, 14, WS_TABSTOP),
        MakeControl(IDC_STATIC, K::Static, "* for SSL/Ports use e.g. ssl:smtp.example.com:465", 75,
                    52, 246, 8),
        MakeControl(IDC_STATIC, K::Static, "* for TLS use e.g. tls:smtp.example.com:587", 75, 62,
                    246, 8),
        MakeControl(IDC_STATIC, K::Static, "tls:mail.example.net:587", 139, 71, 182, 8),
        label("Login:", 14, 86, 58),
        MakeControl(IDC_EMAILLOGIN, K::Edit, "", 75, 84, 180, 12, kEdit),
        label("Password:", 14, 102, 58),
        MakeControl(IDC_EMAILPASSWORD, K::Edit, "", 75, 100, 180, 12, kEdit | ES_PASSWORD),
        label("From Address:", 14, 118, 58),
        MakeControl(IDC_EMAILFROM, K::Edit, "", 75, 116, 180, 12, kEdit),
        label("From Name:", 14, 134, 58),
        MakeControl(IDC_EMAILFROMNAME, K::Edit, "", 75, 132, 180, 12, kEdit),
        label("CC Address:", 14, 150, 58),
        MakeControl(IDC_EMAILCC, K::Edit, "", 75, 148, 180, 12, kEdit),
        label("Subject:", 14, 166, 58),
        MakeControl(IDC_EMAILSUBJECT, K::Edit, "", 75, 164, 246, 12, kEdit),
        label("Message:", 14, 182, 58),
        MakeControl(
            IDC_EMAILMSG, K::Edit, "", 75, 180, 246, 68,
            WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_TABSTOP),
        MakeControl(IDC_EMAILHTML, K::CheckBox, "html message (SMTP send only)", 75, 252, 150, 10,
                    kCheck),

        MakeControl(IDC_STATIC, K::GroupBox, "Options", 335, 7, 241, 84),
        MakeControl(IDC_EMAILENABLE, K::CheckBox, "Enable sending of emails", 343, 20, 225, 10,
                    kCheck),
        MakeControl(IDC_EMAILCONFIRM, K::CheckBox, "Confirm before sending", 343, 34, 225, 10,
                    kCheck),
        MakeControl(IDC_EMAILTEST, K::CheckBox,
                    "Test mode! all emails will be sent to from address instead", 343, 48, 229, 10,
                    kCheck),
        MakeControl(IDC_STATIC, K::Static, "Log file:", 343, 68, 32, 8),
        MakeControl(IDC_EMAILLOGFILE, K::Edit, "", 377, 66, 135, 12, kEdit),
        MakeControl(IDC_SET_LOG_FILE, K::PushButton, "Set", 516, 66, 26, 12, WS_TABSTOP),
        MakeControl(IDC_VIEW_LOG_FILE, K::PushButton, "View", 545, 66, 26, 12, WS_TABSTOP),

        MakeControl(IDC_STATIC, K::GroupBox, "Matching options", 335, 97, 241, 101),
        MakeControl(IDC_STATIC, K::Static, "Email match vertical position:", 343, 112, 110, 8),
        MakeControl(IDC_EMAILMATCHVERT, K::Edit, "", 456, 110, 40, 12, kEdit),
        MakeControl(IDC_STATIC, K::Static, "to", 500, 112, 10, 8),
        MakeControl(IDC_EMAILMATCHVERTTO, K::Edit, "", 513, 110, 40, 12, kEdit),
        MakeControl(IDC_STATIC, K::Static, "Email match horizontal position:", 343, 128, 110, 8),
        MakeControl(IDC_EMAILMATCHHORIZ, K::Edit, "", 456, 126, 40, 12, kEdit),
        MakeControl(IDC_STATIC, K::Static, "to", 500, 128, 10, 8),
        MakeControl(IDC_EMAILMATCHHORIZTO, K::Edit, "", 513, 126, 40, 12, kEdit),
        MakeControl(IDC_STATIC, K::Static, "(Set -1 for any position)", 343, 144, 150, 8),
        MakeControl(IDC_STATIC, K::Static, "After text:", 343, 162, 50, 8),
        MakeControl(IDC_EMAILHORIZAFTERTEXT, K::Edit, "", 397, 160, 156, 12, kEdit),
        MakeControl(IDC_STATIC, K::Static, "Before text:", 343, 178, 50, 8),
        MakeControl(IDC_EMAILHORIZBEFORETEXT, K::Edit, "", 397, 176, 156, 12, kEdit),

        MakeControl(IDOK, K::PushButton, "Save/Exit", 266, 274, 50, 14,
                    BS_DEFPUSHBUTTON | WS_TABSTOP),
        MakeControl(IDCANCEL, K::PushButton, "Cancel", 526, 274, 50, 14, WS_TABSTOP),
    };
    return t;
}

const DialogTemplateRegistration kEmailSettingsTemplate(EmailSettingsTemplate());

}  // namespace

BEGIN_MESSAGE_MAP(CEmailSettingsDlg, CDialog)
ON_BN_CLICKED(IDC_SEND_TEST, OnSendTest)
ON_BN_CLICKED(IDC_SET_LOG_FILE, OnSetLogFile)
ON_BN_CLICKED(IDC_VIEW_LOG_FILE, OnViewLogFile)
END_MESSAGE_MAP()

void CEmailSettingsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_EMAILLOGIN, EMAILLOGIN);
    DDX_Text(pDX, IDC_EMAILPASSWORD, EMAILPASSWORD);
    // Check boxes exchange as 0 or 1 into the int members.
    DDX_Check(pDX, IDC_EMAILCONFIRM, EMAILCONFIRM);
    DDX_Text(pDX, IDC_EMAILCC, EMAILCC);
    DDX_Text(pDX, IDC_EMAILFROM, EMAILFROM);
    DDX_Text(pDX, IDC_EMAILSMTP, EMAILSMTP);
    DDX_Check(pDX, IDC_EMAILENABLE, EMAILENABLE);
    DDX_Text(pDX, IDC_EMAILSUBJECT, EMAILSUBJECT);
    DDX_Text(pDX, IDC_EMAILMSG, EMAILMSG);
    DDX_Check(pDX, IDC_EMAILTEST, EMAILTEST);
    // The position fields are ints, so text that is not a number is refused here. The exchange
    // stops at the first refused field, so a bad value here leaves USEOUTLOOK, EMAILLOGFILE and
    // every later member as they were.
    DDX_Text(pDX, IDC_EMAILMATCHVERT, EMAILMATCHVERT);
    DDX_Check(pDX, IDC_USEOUTLOOK, USEOUTLOOK);
    DDX_Text(pDX, IDC_EMAILLOGFILE, EMAILLOGFILE);
    DDX_Text(pDX, IDC_EMAILMATCHHORIZ, EMAILMATCHHORIZ);
    DDX_Text(pDX, IDC_EMAILMATCHHORIZTO, EMAILMATCHHORIZTO);
    DDX_Text(pDX, IDC_EMAILHORIZAFTERTEXT, EMAILHORIZAFTERTEXT);
    DDX_Text(pDX, IDC_EMAILHORIZBEFORETEXT, EMAILHORIZBEFORETEXT);
    DDX_Text(pDX, IDC_EMAILFROMNAME, EMAILFROMNAME);
    DDX_Text(pDX, IDC_EMAILMATCHVERTTO, EMAILMATCHVERTTO);
    DDX_Check(pDX, IDC_EMAILHTML, EMAILHTML);
}

BOOL CEmailSettingsDlg::OnInitDialog() {
    // The base call runs DoDataExchange, which loads the controls from the members. Returning TRUE
    // lets the system give focus to the first tab stop.
    CDialog::OnInitDialog();
    return TRUE;
}

// Forwards to the base, whose UpdateData(TRUE) takes the controls into the members and keeps the
// dialog open when a field is refused.
void CEmailSettingsDlg::OnOK() { CDialog::OnOK(); }

void CEmailSettingsDlg::OnSetLogFile() {
    // Taking the controls first keeps edits the user has not yet saved. Without it, the
    // UpdateData(FALSE) after a chosen file would rewrite every control from stale members.
    UpdateData(TRUE);
    UpdateData(FALSE);
    // The file dialog writes the chosen path here. The buffer starts empty, so no name is
    // suggested, and its 256 bytes bound the path.
    char fileName[256] = {};
    OPENFILENAMEA ofn;
    ofn.hwndOwner = m_hWnd;
    // Display text and pattern come in pairs, each ended by a NUL, and the list is ended by the
    // literal's extra NUL.
    ofn.lpstrFilter = "*.txt\0*.txt\0All Files *.*\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = fileName;
    ofn.nMaxFile = sizeof fileName;
    ofn.lpstrTitle = "Save txt log file";
    ofn.lpstrDefExt = "TXT";
    // OFN_NOCHANGEDIR keeps the current directory, which is where a relative EMAILLOGFILE is
    // resolved when the log is written.
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    // Cancel or failure leaves EMAILLOGFILE as it was.
    if (!GetSaveFileNameA(&ofn)) return;
    EMAILLOGFILE = fileName;
    UpdateData(FALSE);
}

void CEmailSettingsDlg::OnViewLogFile() {
    // Opens the file with its associated program. It reads the member, so text typed in the box
    // since the last exchange is not used.
    ShellExecuteA(m_hWnd, "open", EMAILLOGFILE, nullptr, nullptr, SW_SHOW);
}
