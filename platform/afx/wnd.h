// CWnd and CDialog: the framework's windows. A CWnd has no widget until it is created, so the
// settings objects can be built when the plug-in loads, before any Qt application exists; until
// then data exchange toward the controls does nothing.
#pragma once

#include "win/windows_types.h"

class CDataExchange;

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The window's handle, or null while it has not been created.
    HWND GetSafeHwnd() const { return m_hWnd; }

    // Moves data between the members and the controls: toward the members when
    // bSaveAndValidate is TRUE. Answers FALSE when a control's value was refused.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

protected:
    virtual void DoDataExchange(CDataExchange* pDX);

    HWND m_hWnd = nullptr;
};

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr)
        : m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

    UINT GetTemplateId() const { return m_nIDHelp; }

protected:
    UINT m_nIDHelp;
    CWnd* m_pParentWnd;
};

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};
