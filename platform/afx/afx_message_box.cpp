/*
 * Shows an ownerless message box under the framework caption; nIDHelp is unused.
 */
#include "afx/afx_message_box.h"

int AfxMessageBox(LPCSTR text, UINT nType, UINT /*nIDHelp*/) {
    return MessageBoxA(nullptr, text, kAfxMessageBoxCaption, nType);
}
