// CWnd: a window of the dialog framework, or a control in one. A CWnd has no widget until it
// is created (CDialog::Create or DoModal, CreateEx) or attached to an existing window
// (SubclassWindow, SubclassDlgItem, DDX_Control), so the plug-in's settings objects can be built
// when it loads, before any Qt application exists; until then data exchange does nothing and
// UpdateData answers TRUE.
//
// The window behind a CWnd is a Qt widget (platform/afx/window_host.h). Commands of controls
// (clicks, selection changes, edit changes) reach the CWnd attached to their top-level window
// through its message map; the framework's safety net runs every handler (afx/safety_net.h).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "afx/cstring.h"
#include "afx/message_map.h"
#include "afx/win_messages.h"

class CDataExchange;
class CFont;

class CWnd {
  public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The window's handle, or null while it has not been created.
    HWND GetSafeHwnd() const { return m_hWnd; }
    // The CWnd attached to hWnd, or a temporary one that lives as long as the window; null for
    // a null handle.
    // For a control, the temporary CWnd is of the control's class (CComboBox, CEdit, CButton,
    // CListCtrl, CStatic), so GetDlgItem's answer may be cast to it.
    static CWnd* FromHandle(HWND hWnd);
    // The window that owns a dialog made for pParent: pParent when it has a window, else the
    // window the user is working in (the application's active window), else none.
    static CWnd* GetSafeOwner(CWnd* pParent = nullptr);

    // Moves data between the members and the controls: toward the members when
    // bSaveAndValidate is TRUE. Answers FALSE when a control's value was refused (the
    // exchange has then told the user and stopped at that control).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // The child control with this id, or null.
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;

    void SetWindowText(LPCSTR text);
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;

    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    // SW_HIDE, SW_SHOW or SW_SHOWNORMAL; answers whether the window was visible before.
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    // Paints the window now instead of when the pending messages are dispatched.
    void UpdateWindow();
    // Gives the keyboard focus to this window; answers the window that had it, or null.
    CWnd* SetFocus();

    void GetWindowRect(RECT* rect) const;  // screen coordinates
    void GetClientRect(RECT* rect) const;
    void ScreenToClient(RECT* rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL bRepaint = TRUE);

    // The window's font (owned by this CWnd), and a new font for the window.
    CFont* GetFont() const;
    void SetFont(CFont* font, BOOL bRedraw = TRUE);

    // Sends a message to the window and answers its result (see SendMessageA).
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Creates a child control of kind className ("EDIT", "STATIC", "BUTTON") in pParentWnd's
    // window at rect (the parent's client pixels) with this id; its notifications go to the
    // message map of the CWnd attached to the parent's top-level window.
    BOOL CreateEx(DWORD dwExStyle, LPCSTR className, LPCSTR windowName, DWORD dwStyle,
                  const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Attaches this CWnd to an existing window: from then on its message map sees the commands
    // of that window's controls first; what it does not handle goes to the window's own
    // behaviour. Answers FALSE when hWnd is null or this CWnd already has a window.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    // Destroys the window (a created one) or lets go of it (an attached one).
    virtual BOOL DestroyWindow();

    // Sees every keyboard and mouse message of the window and its controls before they are
    // handled; TRUE swallows the message.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // The framework's help for the window; there is none, so it does nothing.
    virtual void WinHelp(DWORD dwData, UINT nCmd = 0);

    // Runs the message-map entry for a control's notification; FALSE when there is none.
    virtual BOOL OnCmdMsg(UINT nID, UINT nCode);

    HWND m_hWnd = nullptr;

  protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // Called when the window behind this CWnd goes away (destroyed by anyone).
    virtual void OnWindowGone() {}

    // Binds this CWnd to hWnd. owned: the window goes away with DestroyWindow. A CWnd bound to
    // a top-level framework window also receives its commands.
    void Attach(HWND hWnd, bool owned);
    void Detach();

  private:
    bool m_ownsWindow = false;
    bool m_subclassed = false;
    mutable std::unique_ptr<CFont> m_font;
};

// The few fields of a window font that the framework passes between windows.
class CFont {
  public:
    std::string m_family;
    double m_pointSize = 8;
    int m_weight = 400;
    bool m_italic = false;
};

// Sends a message to a window: WM_SETTEXT (lParam: the text), WM_SETFONT (wParam: a CFont*),
// WM_GETFONT (answers a CFont* owned by the window's CWnd) and the requests that a window of its
// own kind understands (the folder browser's BFFM_*). Answers 0 for anything else.
LRESULT SendMessageA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Ends the modal loop of a framework window (a dialog, the folder browser) with nResult.
BOOL EndDialog(HWND hWnd, int nResult);
