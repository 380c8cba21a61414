// CReportOptionsDlg: the report options dialog (template 112) and, in its one global object
// g_reportOptions, the store of the four report settings.
#pragma once

#include "afx/cstring.h"
#include "afx/wnd.h"

inline constexpr UINT IDD_REPORT_OPTIONS = 112;

class CReportOptionsDlg : public CDialog {
public:
    explicit CReportOptionsDlg(CWnd* pParent = nullptr) : CDialog(IDD_REPORT_OPTIONS, pParent) {}

    int REPORTOPTIONSTXT = 1;      // write the text report
    int REPORTOPTIONSCURRENT = 0;  // reports beside the source file
    int REPORTOPTIONSCSV = 1;      // write the CSV report
    CString REPORTOPTIONSOUTPUTFOLDER;
};

extern CReportOptionsDlg g_reportOptions;
