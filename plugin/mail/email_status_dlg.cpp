/*
 * A modeless progress window. The constructor creates and shows it at once. The e-mail phase then
 * sets the four members and calls UpdateData(FALSE) to push them into controls 1018, 1017, 1023
 * and 1024, and deletes the object when sending ends. Nothing is read back from the controls.
 */
#include "mail/email_status_dlg.h"

namespace {

DialogTemplate StatusTemplate() {
    DialogTemplate t;
    t.id = IDD_EMAIL_STATUS;
    t.caption = "Email Status";
    // Without WS_SYSMENU the window has no close box, and DS_CENTER centres it.
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER;
    t.cx = 232;
    t.cy = 116;
    using K = ControlKind;
    t.controls = {
        MakeControl(IDC_STATIC, K::Static, "Sending email:", 3, 10, 51, 8, SS_RIGHT),
        MakeControl(1018, K::Edit, "", 61, 10, 160, 24, ES_MULTILINE | ES_READONLY),
        MakeControl(IDC_STATIC, K::Static, "Count:", 31, 38, 22, 8),
        MakeControl(1017, K::Static, "", 61, 38, 46, 8),
        MakeControl(IDC_STATIC, K::Static, "Sent OK:", 24, 54, 30, 8),
        MakeControl(1023, K::Static, "", 61, 54, 46, 8),
        MakeControl(IDC_STATIC, K::Static, "Sent Error:", 19, 70, 34, 8),
        MakeControl(1024, K::Static, "", 61, 70, 46, 8),
        MakeControl(1037, K::PushButton, "&Stop", 89, 95, 50, 14, WS_TABSTOP),
    };
    return t;
}

const DialogTemplateRegistration kStatusTemplate(StatusTemplate());

}  // namespace

BEGIN_MESSAGE_MAP(CEmailStatusDlg, CDialog)
ON_BN_CLICKED(1037, OnStop)
END_MESSAGE_MAP()

CEmailStatusDlg::CEmailStatusDlg(CWnd* pParent) : CDialog(IDD_EMAIL_STATUS, pParent) {
    // Shown at once, because the template lacks WS_VISIBLE and Create alone would leave the window
    // hidden.
    if (Create(IDD_EMAIL_STATUS, pParent)) ShowWindow(SW_SHOW);
}

CEmailStatusDlg::~CEmailStatusDlg() = default;

void CEmailStatusDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 1018, m_address);
    DDX_Text(pDX, 1023, m_sentOk);
    DDX_Text(pDX, 1024, m_sentError);
    DDX_Text(pDX, 1017, m_count);
}

BOOL CEmailStatusDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    return TRUE;
}

// Hides the window; the sending goes on and the next update shows it again.
void CEmailStatusDlg::OnStop() { EndDialog(1); }
