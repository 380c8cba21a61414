// A dialog with one control of every kind the framework builds, its members bound by data
// exchange, and handlers that count what reached them. Shared by the framework's tests.
#pragma once

#include <stdexcept>
#include <string>

#include "afx/afx_message_box.h"
#include "afx/cfile.h"
#include "afx/wnd.h"

inline constexpr UINT IDD_TEST = 9001;

enum TestControl : int {
    kLabel = 100,
    kName = 101,      // single-line edit, text
    kMessage = 102,   // multi-line edit with Enter
    kPassword = 103,  // masked edit
    kReadOnly = 104,  // read-only edit
    kCount = 105,     // int
    kEnabled = 106,   // check box
    kMode = 107,      // combo box, template list
    kSorted = 108,    // sorted combo box
    kList = 109,      // list view
    kApply = 110,     // push button
    kLimit = 111,     // int after kCount
    kGroup = 112,
    kHidden = 113,     // hidden button
    kThrowStd = 114,   // handler throws std::runtime_error
    kThrowFile = 115,  // handler throws CFileException*
    kDisabled = 116,   // disabled button
    kAsk = 117,        // handler asks a yes/no question
};

inline const char* const kModes[] = {"Next word as filename", "Page start as filename",
                                     "Page start-end as filename",
                                     "From match to next match using position h,v"};

// Registers template 9001 (once).
void RegisterTestTemplate();

class CTestDlg : public CDialog {
  public:
    CTestDlg() : CDialog(IDD_TEST) { RegisterTestTemplate(); }

    CString m_label = "Name:";
    CString m_name;
    CString m_message;
    CString m_password;
    CString m_readOnly;
    int m_count = 0;
    int m_enabled = 0;
    CString m_mode;
    CString m_sorted;
    int m_limit = 0;
    CListCtrl m_list;
    CButton m_apply;
    CComboBox m_modeBox;

    int applyClicks = 0;
    int nameChanges = 0;
    std::string lastModeSelected;
    int f1KeyDowns = 0;
    int initCalls = 0;
    bool swallowKeyA = false;
    int askAnswer = 0;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void OnApply() { ++applyClicks; }
    void OnNameChange() { ++nameChanges; }
    void OnModeChange();
    void OnAsk() { askAnswer = AfxMessageBox("Sure?", MB_YESNO | MB_ICONQUESTION); }
    void OnThrowStd() { throw std::runtime_error("Abort!! file 'x.pdf' is locked"); }
    void OnThrowFile() { throw new CFileException(CFileException::accessDenied, 13, "/out/a.pdf"); }

    DECLARE_MESSAGE_MAP()
};
