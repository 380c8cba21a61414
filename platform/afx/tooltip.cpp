/*
 * Builds a tooltip control on Qt's own widget tooltips: Create makes a hidden child widget as the
 * control's window, AddTool records a control handle with its text, and ApplyTips rewrites the Qt
 * tooltip of every recorded control still found in that window. Delay, activation and tool changes
 * re-apply all tips; SetMaxTipWidth only stores its value.
 */
#include "afx/tooltip.h"

#include <QWidget>

#include "afx/window_host.h"

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
    QWidget* parent = pParentWnd ? afx::detail::FromHandle(pParentWnd->m_hWnd) : nullptr;
    // Fails when the control already exists or when the parent has no widget.
    if (m_hWnd || !parent) return FALSE;
    m_noPrefix = (dwStyle & TTS_NOPREFIX) != 0;
    // The tip window itself: Qt draws the tips, so this stays an invisible child of the parent.
    auto* tipWindow = new QWidget(parent);
    tipWindow->setObjectName(QStringLiteral("afxToolTips"));
    tipWindow->hide();
    Attach(afx::detail::ToHandle(tipWindow), true);
    return TRUE;
}

int CToolTipCtrl::SetMaxTipWidth(int iWidth) {
    const int old = m_maxWidth;
    m_maxWidth = iWidth;
    return old;
}

void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime) {
    switch (dwDuration) {
        case TTDT_AUTOPOP:
            m_autoPopMs = iTime;
            break;
        case TTDT_INITIAL:
            m_initialMs = iTime;
            break;
        case TTDT_RESHOW:
            m_reshowMs = iTime;
            break;
        default:
            // Any other kind sets all three from one time t: initial t, auto-pop 10t, reshow t/5.
            // Example: 500 gives 500, 5000 and 100 ms.
            m_initialMs = iTime, m_autoPopMs = iTime * 10, m_reshowMs = iTime / 5;
            break;
    }
    ApplyTips();
}

int CToolTipCtrl::GetDelayTime(DWORD dwDuration) const {
    switch (dwDuration) {
        case TTDT_AUTOPOP:
            return m_autoPopMs;
        case TTDT_INITIAL:
            return m_initialMs;
        case TTDT_RESHOW:
            return m_reshowMs;
        default:
            // An unknown kind reads the initial delay.
            return m_initialMs;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR text, const RECT*, UINT) {
    if (!m_hWnd || !pWnd || !pWnd->m_hWnd) return FALSE;
    // A second AddTool for the same control adds another entry: GetToolText returns the first
    // text, while ApplyTips sets both in order so the last one shows.
    m_tools.push_back({pWnd->m_hWnd, text ? text : ""});
    ApplyTips();
    return TRUE;
}

CString CToolTipCtrl::GetToolText(CWnd* pWnd) const {
    for (const Tool& tool : m_tools) {
        if (pWnd && tool.control == pWnd->m_hWnd) return CString(tool.text);
    }
    return CString();
}

void CToolTipCtrl::Activate(BOOL bActivate) {
    m_active = bActivate != FALSE;
    ApplyTips();
}

void CToolTipCtrl::RelayEvent(MSG*) {}

void CToolTipCtrl::ApplyTips() const {
    QWidget* tipWindow = afx::detail::FromHandle(m_hWnd);
    if (!tipWindow) return;
    for (const Tool& tool : m_tools) {
        // Only controls of this window still alive are touched.
        QWidget* control = nullptr;
        // Handles are matched against the children of the top-level window, so a control outside
        // it or already destroyed is skipped.
        for (QWidget* child : tipWindow->window()->findChildren<QWidget*>()) {
            if (afx::detail::ToHandle(child) == tool.control) control = child;
        }
        if (!control) continue;
        QString text;
        if (m_noPrefix) {
            text = QString::fromStdString(tool.text);
        } else {
            // Without TTS_NOPREFIX the text is cut at its first tab (a text with no tab stays
            // whole) and mnemonics are stripped.
            text = afx::detail::WithoutMnemonics(tool.text.substr(0, tool.text.find('\t')));
        }
        text.remove(QLatin1Char('\r'));
        // Deactivating clears each tip but keeps the tools, so Activate(TRUE) restores them.
        control->setToolTip(m_active ? text : QString());
        control->setToolTipDuration(m_autoPopMs);
    }
}
