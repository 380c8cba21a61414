// CToolTipCtrl: the tips a window shows over its controls. Tools are whole controls with a
// text; once activated the controls show their tips (Qt's own tool tips, which need no relayed
// messages: RelayEvent accepts them and does nothing more). Unless the tip window has
// TTS_NOPREFIX, a tip is shown with its '&' marks taken out ("&&" shows one '&') and ends at its
// first tab; the tool keeps the text as given. The automatic pop-down delay applies
// to every tool; the maximum width is kept (Qt never wraps a plain-text tip line, which is what
// the widest setting asks for).
#pragma once

#include <string>
#include <vector>

#include "afx/cwnd.h"

inline constexpr DWORD TTDT_AUTOMATIC = 0;
inline constexpr DWORD TTDT_RESHOW = 1;
inline constexpr DWORD TTDT_AUTOPOP = 2;
inline constexpr DWORD TTDT_INITIAL = 3;

inline constexpr DWORD TTS_NOPREFIX = 0x02;

class CToolTipCtrl : public CWnd {
  public:
    // Creates the tip window for pParentWnd with the TTS_* style; FALSE when the parent has no
    // window.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    int SetMaxTipWidth(int iWidth);
    int GetMaxTipWidth() const { return m_maxWidth; }
    void SetDelayTime(DWORD dwDuration, int iTime);
    int GetDelayTime(DWORD dwDuration) const;
    // Adds pWnd (the whole control) with its text; the rectangle and id are not used.
    BOOL AddTool(CWnd* pWnd, LPCSTR text, const RECT* rect = nullptr, UINT nIDTool = 0);
    // The text of pWnd's tool, empty when it has none.
    CString GetToolText(CWnd* pWnd) const;
    void Activate(BOOL bActivate);
    BOOL IsActive() const { return m_active; }
    void RelayEvent(MSG* pMsg);

  private:
    struct Tool {
        HWND control;
        std::string text;
    };
    void ApplyTips() const;

    std::vector<Tool> m_tools;
    int m_maxWidth = -1;
    int m_autoPopMs = -1;
    int m_initialMs = -1;
    int m_reshowMs = -1;
    bool m_active = false;
    bool m_noPrefix = false;
};
