// The control classes that a window binds to its controls with DDX_Control or makes with
// CreateEx: CStatic, CEdit, CButton, CComboBox and CListCtrl. Each is a CWnd that adds the
// operations of its kind; all of them are empty until bound to a control, and none holds state
// of its own beyond the control (GetDlgItem answers temporary objects of these classes).
#pragma once

#include "afx/cstring.h"
#include "afx/cwnd.h"

inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;
inline constexpr int CB_ERR = -1;

class CStatic : public CWnd {};

class CEdit : public CWnd {
  public:
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
};

class CButton : public CWnd {
  public:
    int GetCheck() const;
    void SetCheck(int nCheck);
};

// An editable drop-down combo box: the list and the edit field above it.
class CComboBox : public CWnd {
  public:
    int GetCount() const;
    // The selected item, or CB_ERR.
    int GetCurSel() const;
    // Selects an item (its text goes into the edit field); -1 clears the selection. Answers the
    // item, or CB_ERR.
    int SetCurSel(int nSelect);
    void GetLBText(int nIndex, CString& text) const;
    int GetLBTextLen(int nIndex) const;
    // Adds an item (at its sorted place in a sorted box); answers its index.
    int AddString(LPCSTR text);
    int InsertString(int nIndex, LPCSTR text);
    int DeleteString(UINT nIndex);
    void ResetContent();
    // The first item after nStartAfter that begins with text (case-insensitive), or CB_ERR;
    // SelectString also selects it.
    int FindString(int nStartAfter, LPCSTR text) const;
    int SelectString(int nStartAfter, LPCSTR text);
};

// A list view in report style: columns with headers, rows of texts.
class CListCtrl : public CWnd {
  public:
    // LVS_EX_GRIDLINES, LVS_EX_HEADERDRAGDROP, LVS_EX_FULLROWSELECT; answers the old styles.
    DWORD SetExtendedStyle(DWORD dwNewStyle);
    DWORD GetExtendedStyle() const;
    int InsertColumn(int nCol, LPCSTR heading, int nFormat = 0, int nWidth = -1);
    int GetColumnCount() const;
    CString GetColumnHeading(int nCol) const;
    int GetColumnWidth(int nCol) const;
    // Adds a row at nItem with the first column's text; answers its index or -1.
    int InsertItem(int nItem, LPCSTR text);
    BOOL SetItemText(int nItem, int nSubItem, LPCSTR text);
    CString GetItemText(int nItem, int nSubItem) const;
    int GetItemCount() const;
    BOOL DeleteAllItems();
};
