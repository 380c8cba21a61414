// Data exchange between a window's members and its controls. A window class lists its bindings
// in DoDataExchange; UpdateData(FALSE) writes the members into the controls, UpdateData(TRUE)
// reads the controls into the members. A value that a control cannot give (an int field that
// holds no integer) is reported once with the framework's prompt, the focus goes to that field
// and the exchange stops there (UpdateData answers FALSE).
//
// Rules:
//  - DDX_Text (text): the control's whole text, for statics, edits (multi-line edits speak
//    "\r\n") and combo boxes (the edit field).
//  - DDX_Text (int): written as decimal; read as an optional sign and digits with blanks around
//    them, within the range of int, else the prompt kIntegerPrompt.
//  - DDX_Check: 0 unchecked, 1 checked (2 shows checked; other values unchecked).
//  - DDX_CBString: written, it selects the first list item that begins with the text
//    (case-insensitive) or, when none does or the text is empty, puts the text into the edit
//    field with no item selected; read, it is the edit field's text.
//  - DDX_Control: binds a control member (CEdit, CButton, CComboBox, CListCtrl, ...) to the
//    control with that id the first time, and again after the window was rebuilt.
#pragma once

#include "afx/cstring.h"
#include "afx/cwnd.h"

// The framework's prompt for an int field that holds no integer.
inline constexpr const char* kIntegerPrompt = "Please enter an integer.";

class CDataExchange {
  public:
    // `onlyControl` other than 0 makes an exchange of that one control: the bindings of the
    // others are passed over.
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate, int onlyControl = 0)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_onlyControl(onlyControl) {}

    // Whether this exchange takes the control with this id.
    bool Covers(int nIDC) const { return m_onlyControl == 0 || m_onlyControl == nIDC; }

    // The control with this id; a missing control is a fault of the window class and throws
    // std::logic_error naming the id.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Puts the focus on the last prepared control and stops the exchange.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

  private:
    int m_onlyControl;
    HWND m_lastControl = nullptr;
};

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// Parses an int field's text by the rules above; false when it holds no integer.
bool ParseIntegerField(const std::string& text, int& value);
