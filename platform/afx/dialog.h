// CDialog: a dialog window built from a registered template (afx/dialog_template.h), either
// modal (DoModal runs its own loop until EndDialog; the window is owned by the framework's safe
// owner for its parent and opens centred on it) or modeless (Create, then ShowWindow).
// Creating the window runs OnInitDialog, whose base writes the members into the controls.
// The dialog's own commands: IDOK (the OK button, Enter, the default button) runs OnOK, which
// reads the controls into the members and ends with IDOK; IDCANCEL (the Cancel button, Escape,
// the close box) runs OnCancel, which ends with IDCANCEL without reading them.
// Without a Qt application (the plug-in loaded by a host without a screen) no window can be
// made: DoModal answers -1 and Create FALSE.
#pragma once

#include "afx/cwnd.h"
#include "win/message_box.h"

class CDialog : public CWnd {
  public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr)
        : m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}
    ~CDialog() override;

    UINT GetTemplateId() const { return m_nIDHelp; }

    // Shows the dialog modally; answers the EndDialog result, or -1 when the window could not
    // be made (no template, no Qt application).
    virtual int DoModal();
    // Creates the modeless window (shown at once when the template has WS_VISIBLE).
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // Ends a modal loop with nResult; a modeless window is hidden.
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();

  protected:
    virtual void OnOK();
    virtual void OnCancel();

    DECLARE_MESSAGE_MAP()

    UINT m_nIDHelp;
    CWnd* m_pParentWnd;

  private:
    BOOL CreateDialogWindow(UINT nIDTemplate, CWnd* pOwner, bool centred);
    void InitDialogWindow();

    int m_nModalResult = 0;
};
