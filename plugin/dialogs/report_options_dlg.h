// CReportOptionsDlg: the report options dialog (template 112) and, in its one global object
// g_reportOptions, the store of the four report settings. The parameter files load and save the
// members by their keys; the main dialog's "&Report Options" shows the dialog modally on the
// global object; the run driver and the reports read the members. "&Browse" chooses the output
// folder with the folder picker (dialogs/path_dialog.h).
#pragma once

#include "afx/cstring.h"
#include "afx/wnd.h"

inline constexpr UINT IDD_REPORT_OPTIONS = 112;

// Control ids of template 112.
inline constexpr int IDC_REPORT_BROWSE = 1004;
inline constexpr int IDC_REPORT_TXT = 1045;
inline constexpr int IDC_REPORT_CSV = 1046;
inline constexpr int IDC_REPORT_CURRENT = 1047;
inline constexpr int IDC_REPORT_CANCEL = 1048;
inline constexpr int IDC_REPORT_SAVE_EXIT = 1049;
inline constexpr int IDC_REPORT_OUTPUT_FOLDER = 1050;

class CReportOptionsDlg : public CDialog {
  public:
    explicit CReportOptionsDlg(CWnd* pParent = nullptr) : CDialog(IDD_REPORT_OPTIONS, pParent) {}
    ~CReportOptionsDlg() override = default;

    int REPORTOPTIONSTXT = 1;           // check 1045: write the text report
    int REPORTOPTIONSCURRENT = 0;       // check 1047: reports beside the source file
    int REPORTOPTIONSCSV = 1;           // check 1046: write the CSV report
    CString REPORTOPTIONSOUTPUTFOLDER;  // edit 1050: the reports' folder otherwise

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnBrowseFolder();
    void OnSaveExit();
    void OnCancelButton();

    DECLARE_MESSAGE_MAP()
};

extern CReportOptionsDlg g_reportOptions;
