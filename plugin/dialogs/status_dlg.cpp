#include "dialogs/status_dlg.h"

CStatusDlg* g_pStatusDlg = nullptr;

namespace {

// Template 107: the file name row, the page range row, the Stop button, and the note line.
const DialogTemplateRegistration kStatusTemplate({
    .id = IDD_STATUS_DIALOG,
    .caption = "",
    .style = WS_POPUP | WS_CAPTION | DS_MODALFRAME,
    .cx = 232,
    .cy = 95,
    .controls =
        {
            {.id = IDC_STATIC, .kind = ControlKind::Static, .text = "Processing file:",
             .x = 7, .y = 10, .cx = 56, .cy = 8, .style = SS_RIGHT},
            {.id = IDC_STATIC, .kind = ControlKind::Static, .text = "Extracting Page:",
             .x = 7, .y = 40, .cx = 56, .cy = 8, .style = SS_RIGHT},
            {.id = IDC_STATUS_PAGE_START, .kind = ControlKind::Static,
             .x = 68, .y = 40, .cx = 26, .cy = 8},
            {.id = IDC_STATIC, .kind = ControlKind::Static, .text = "to",
             .x = 96, .y = 40, .cx = 10, .cy = 8},
            {.id = IDC_STATUS_PAGE_END, .kind = ControlKind::Static,
             .x = 109, .y = 40, .cx = 34, .cy = 8},
            {.id = IDC_STATUS_STOP, .kind = ControlKind::PushButton, .text = "&Stop",
             .x = 91, .y = 53, .cx = 50, .cy = 14, .style = WS_TABSTOP},
            {.id = IDC_STATUS_NOTE, .kind = ControlKind::Static,
             .text = "Please note that large source pdf's greater than 10,000 pages will take "
                     "longer to split than smaller batches of pdf's. e.g. 2 x 5000",
             .x = 7, .y = 73, .cx = 218, .cy = 16},
            {.id = IDC_STATUS_FILE_NAME, .kind = ControlKind::Static, .text = "Static",
             .x = 68, .y = 10, .cx = 157, .cy = 24},
        },
});

}  // namespace

BEGIN_MESSAGE_MAP(CStatusDlg, CDialog)
ON_BN_CLICKED(IDC_STATUS_STOP, OnStop)
END_MESSAGE_MAP()

CStatusDlg::CStatusDlg(CWnd* parent) : CDialog(IDD_STATUS_DIALOG, parent) {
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
