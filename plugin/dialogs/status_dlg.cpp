/*
 * Builds and registers dialog template 107 and defines the status window, a modeless dialog
 * showing the file being processed and a page range. Construction both creates and shows the
 * window, so it is visible as soon as the object exists. g_pStatusDlg starts null. DDX moves the
 * file name, both page numbers and the note between the members and their static controls, in
 * whichever direction UpdateData asks.
 */
#include "dialogs/status_dlg.h"

CStatusDlg* g_pStatusDlg = nullptr;

namespace {

// Template 107: the file name row, the page range row, the Stop button, and the note line.
DialogTemplate StatusTemplate() {
    DialogTemplate t;
    t.id = IDD_STATUS_DIALOG;
    t.caption = "";
    // Without WS_SYSMENU the caption has no close box, so the caption offers no way to close the
    // window.
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    t.cx = 232;
    t.cy = 95;
    using K = ControlKind;
    t.controls = {
        MakeControl(IDC_STATIC, K::Static, "Processing file:", 7, 10, 56, 8, SS_RIGHT),
        MakeControl(IDC_STATIC, K::Static, "Extracting Page:", 7, 40, 56, 8, SS_RIGHT),
        MakeControl(IDC_STATUS_PAGE_START, K::Static, "", 68, 40, 26, 8),
        MakeControl(IDC_STATIC, K::Static, "to", 96, 40, 10, 8),
        MakeControl(IDC_STATUS_PAGE_END, K::Static, "", 109, 40, 34, 8),
        MakeControl(IDC_STATUS_STOP, K::PushButton, "&Stop", 91, 53, 50, 14, WS_TABSTOP),
        MakeControl(IDC_STATUS_NOTE, K::Static,
                    "Please note that large source pdf's greater than 10,000 pages will take "
                    "longer to split than smaller batches of pdf's. e.g. 2 x 5000",
                    7, 73, 218, 16),
        MakeControl(IDC_STATUS_FILE_NAME, K::Static, "Static", 68, 10, 157, 24),
    };
    return t;
}

const DialogTemplateRegistration kStatusTemplate(StatusTemplate());

}  // namespace

BEGIN_MESSAGE_MAP(CStatusDlg, CDialog)
ON_BN_CLICKED(IDC_STATUS_STOP, OnStop)
END_MESSAGE_MAP()

CStatusDlg::CStatusDlg(CWnd* parent) : CDialog(IDD_STATUS_DIALOG, parent) {
    // If Create fails, nothing is shown and the object has no window.
    if (Create(IDD_STATUS_DIALOG, parent)) ShowWindow(SW_SHOW);
}

CStatusDlg::~CStatusDlg() = default;

void CStatusDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_STATUS_FILE_NAME, m_fileName);
    DDX_Text(pDX, IDC_STATUS_PAGE_END, m_pageEnd);
    DDX_Text(pDX, IDC_STATUS_PAGE_START, m_pageStart);
    DDX_Text(pDX, IDC_STATUS_NOTE, m_note);
}

BOOL CStatusDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    return TRUE;
}

// A run cannot be stopped from this window: the button is there, and does nothing.
void CStatusDlg::OnStop() {}
