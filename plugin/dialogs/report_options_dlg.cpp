/*
 * Builds and registers dialog template 112, and runs the report options dialog on the global
 * g_reportOptions, whose four members hold the report settings. DDX ties the three check boxes and
 * the output-folder edit field to those members. Save && Exit copies the controls into the members
 * and closes with 1. Cancel closes with 0 without reading the controls. Browse reads the controls
 * first, starts the folder picker at the stored folder, and writes an accepted folder back in
 * storage form.
 */
#include "dialogs/report_options_dlg.h"

#include "dialogs/path_dialog.h"

CReportOptionsDlg g_reportOptions;

namespace {

// Template 112: the three check boxes, the output-folder row, and the two buttons at the bottom.
// No default button and no buttons with the framework's OK and Cancel ids.
DialogTemplate ReportOptionsTemplate() {
    DialogTemplate t;
    t.id = IDD_REPORT_OPTIONS;
    t.caption = "Report Options";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 300;
    t.cy = 103;
    using K = ControlKind;
    t.controls = {
        MakeControl(IDC_REPORT_TXT, K::CheckBox, "Always write out a txt report file", 14, 10, 220,
                    10, BS_AUTOCHECKBOX | WS_TABSTOP),
        MakeControl(IDC_REPORT_CSV, K::CheckBox, "Always write out a csv report file", 14, 25, 220,
                    10, BS_AUTOCHECKBOX | WS_TABSTOP),
        MakeControl(IDC_REPORT_CURRENT, K::CheckBox, "Always write to current source file folder",
                    14, 40, 220, 10, BS_AUTOCHECKBOX | WS_TABSTOP),
        MakeControl(IDC_STATIC, K::Static, "Output folder:", 7, 60, 50, 8, SS_RIGHT),
        MakeControl(IDC_REPORT_OUTPUT_FOLDER, K::Edit, "", 60, 58, 180, 12,
                    WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP),
        MakeControl(IDC_REPORT_BROWSE, K::PushButton, "&Browse", 244, 57, 50, 14, WS_TABSTOP),
        MakeControl(IDC_REPORT_SAVE_EXIT, K::PushButton, "Save && Exit", 125, 82, 50, 14,
                    WS_TABSTOP),
        MakeControl(IDC_REPORT_CANCEL, K::PushButton, "&Cancel", 244, 82, 50, 14, WS_TABSTOP),
    };
    return t;
}

const DialogTemplateRegistration kReportOptionsTemplate(ReportOptionsTemplate());

}  // namespace

BEGIN_MESSAGE_MAP(CReportOptionsDlg, CDialog)
ON_BN_CLICKED(IDC_REPORT_BROWSE, OnBrowseFolder)
ON_BN_CLICKED(IDC_REPORT_SAVE_EXIT, OnSaveExit)
ON_BN_CLICKED(IDC_REPORT_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

void CReportOptionsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_REPORT_TXT, REPORTOPTIONSTXT);
    DDX_Check(pDX, IDC_REPORT_CURRENT, REPORTOPTIONSCURRENT);
    DDX_Check(pDX, IDC_REPORT_CSV, REPORTOPTIONSCSV);
    DDX_Text(pDX, IDC_REPORT_OUTPUT_FOLDER, REPORTOPTIONSOUTPUTFOLDER);
}

BOOL CReportOptionsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    return TRUE;
}

// The controls become the settings first, so that a later Cancel keeps the edits made so far
// as well as the chosen folder.
void CReportOptionsDlg::OnBrowseFolder() {
    UpdateData(TRUE);
    // The member is handed over as the picker's initial folder and stays alive until DoModal
    // returns; an empty folder goes to the browser as it is.
    CPathDialog picker("Folder to save documents to...",
                       "Please choose your folder to save documents to...",
                       REPORTOPTIONSOUTPUTFOLDER, nullptr);
    // Any result but 1, whether cancelled or with no shell allocator, leaves the stored folder as
    // it was.
    if (picker.DoModal() != 1) return;
    // Trailing separators are dropped, so in the Windows form "D:\Out\" is stored as "D:\Out" and
    // a bare "D:" as "D:\".
    REPORTOPTIONSOUTPUTFOLDER = FolderPathForStorage(picker.GetFolderPath());
    UpdateData(FALSE);
}

void CReportOptionsDlg::OnSaveExit() {
    // When the exchange fails, the dialog stays open.
    if (!UpdateData(TRUE)) return;
    EndDialog(1);
}

// No UpdateData(TRUE) runs here, unlike in Save && Exit.
void CReportOptionsDlg::OnCancelButton() { EndDialog(0); }
