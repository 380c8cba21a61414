#include "afx/wnd.h"

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    if (!m_hWnd) return TRUE;  // no controls yet: nothing to exchange
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}
