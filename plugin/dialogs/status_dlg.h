// CStatusDlg: the processing status window, a modeless popup without owner that shows the file
// being split, the page range being extracted and one note line. Everything it shows is written
// into its four members by the run driver, the page copying and the file waits, followed by
// UpdateData(FALSE); the window itself holds no logic. Its "&Stop" button does nothing.
// g_pStatusDlg is the one window, or null while none exists.
#pragma once

#include "afx/cstring.h"
#include "afx/wnd.h"

inline constexpr UINT IDD_STATUS_DIALOG = 107;

// Control ids of template 107.
inline constexpr int IDC_STATUS_PAGE_START = 1020;
inline constexpr int IDC_STATUS_PAGE_END = 1021;
inline constexpr int IDC_STATUS_FILE_NAME = 1022;
inline constexpr int IDC_STATUS_STOP = 1037;
inline constexpr int IDC_STATUS_NOTE = 1051;

class CStatusDlg : public CDialog {
  public:
    // Creates the window from template 107 and shows it; every caller passes no parent.
    explicit CStatusDlg(CWnd* parent = nullptr);
    ~CStatusDlg() override;

    CString m_fileName;   // static 1022: the source document's file name
    CString m_pageEnd;    // static 1021: the last page of the range, 1-based
    CString m_pageStart;  // static 1020: the first page of the range, 1-based
    CString m_note;       // static 1051: the waiting text or the large-file note of the file waits

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnStop();

    DECLARE_MESSAGE_MAP()
};

extern CStatusDlg* g_pStatusDlg;
