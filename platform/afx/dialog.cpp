/*
 * Builds a dialog window from its registered template and attaches it to the CDialog, for modal
 * use through DoModal or modeless use through Create. Both paths share CreateDialogWindow and
 * InitDialogWindow, which runs OnInitDialog guarded and then puts the focus on the first control
 * that takes it. OnOK and OnCancel come from the message map, and EndDialog stores the result that
 * DoModal returns.
 */
#include "afx/dialog.h"

#include <cstdio>

#include "afx/safety_net.h"
#include "afx/window_host.h"
#include "afx/window_styles.h"

using afx::detail::WindowHost;

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::~CDialog() { DestroyWindow(); }

BOOL CDialog::CreateDialogWindow(UINT nIDTemplate, CWnd* pOwner, bool centred) {
    // Refused when a window is already attached or no widgets can be made.
    if (m_hWnd || !afx::detail::HaveWidgets()) return FALSE;
    const DialogTemplate* dialogTemplate = FindDialogTemplate(nIDTemplate);
    if (!dialogTemplate) {
        std::fprintf(stderr, "dialog framework: dialog template %u is not registered\n",
                     nIDTemplate);
        return FALSE;
    }
    QWidget* owner = pOwner ? afx::detail::FromHandle(pOwner->m_hWnd) : nullptr;
    WindowHost* window = afx::detail::CreateWindowFromTemplate(*dialogTemplate, owner, centred);
    Attach(afx::detail::ToHandle(window), true);
    return TRUE;
}

void CDialog::InitDialogWindow() {
    auto* window = dynamic_cast<WindowHost*>(afx::detail::FromHandle(m_hWnd));
    BOOL setFocus = TRUE;
    // OnInitDialog may close the window itself, which is why m_hWnd is checked again afterwards.
    afx::RunGuarded([&] { setFocus = OnInitDialog(); });
    if (!window || !m_hWnd) return;
    afx::detail::InstallMessageFilter(window);
    if (setFocus) {
        // The first control that takes the keyboard, in tab order.
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->focusPolicy() != Qt::NoFocus && child->isEnabled() && !child->isHidden()) {
                child->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

int CDialog::DoModal() {
    if (!CreateDialogWindow(m_nIDHelp, GetSafeOwner(m_pParentWnd), true)) return -1;
    auto* window = dynamic_cast<WindowHost*>(afx::detail::FromHandle(m_hWnd));
    // Cleared before OnInitDialog so that an EndDialog called from it skips the modal loop below.
    window->ended = false;
    m_nModalResult = -1;
    InitDialogWindow();
    if (m_hWnd && !window->ended) window->RunModal();
    // If the window is gone, the result stays as EndDialog set it, or -1.
    if (m_hWnd) m_nModalResult = window->modalResult;
    DestroyWindow();
    return m_nModalResult;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    // Stored so that GetTemplateId and later DoModal calls use the new template.
    m_nIDHelp = nIDTemplate;
    m_pParentWnd = pParentWnd;
    if (!CreateDialogWindow(nIDTemplate, pParentWnd, false)) return FALSE;
    InitDialogWindow();
    const DialogTemplate* dialogTemplate = FindDialogTemplate(nIDTemplate);
    if (m_hWnd && dialogTemplate && (dialogTemplate->style & WS_VISIBLE)) ShowWindow(SW_SHOW);
    return m_hWnd ? TRUE : FALSE;
}

void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    if (auto* window = dynamic_cast<WindowHost*>(afx::detail::FromHandle(m_hWnd))) {
        window->EndModal(nResult);
    }
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A refused value keeps the dialog open, with the focus on that field.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }
