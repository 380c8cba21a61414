/*
 * Bridges the engine and the host viewer and Windows. It opens a file by path into the active view
 * and closes that view. It pumps pending messages so windows stay responsive during long runs. It
 * also updates and tears down the global processing status window, whose pointer is reset to null
 * so later progress calls do nothing.
 */
#include "engine/viewer_helpers.h"

#include <string>

#include "acro/host_calls.h"
#include "afx/message_pump.h"
#include "dialogs/status_dlg.h"
#include "engine/run_state.h"

short OpenAVDoc(const char* path) {
    ASFileSys fileSys = ASGetDefaultFileSys();
    ASPathName pathName = ASFileSysCreatePathName(fileSys, ASAtomFromString("Cstring"), path, nullptr);
    // The path name is released only after the host has opened the file.
    if (AVDocOpenFromFile(pathName, fileSys, nullptr)) {
        if (pathName) ASFileSysReleasePath(fileSys, pathName);
        return 1;
    }
    AVAlertNote((std::string("Can't open file: ") + path).c_str());
    return 0;
}

void CloseCurrentAVDoc() {
    if (AVDoc view = AVAppGetActiveDoc()) AVDocClose(view, false);
}

void DoMsgs() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void CloseStatusDialog() {
    if (!g_pStatusDlg) return;
    // The window is ended before it is deleted, and the pointer is cleared so UpdateProgress and
    // later closes become no-ops.
    g_pStatusDlg->EndDialog(0);
    delete g_pStatusDlg;
    g_pStatusDlg = nullptr;
}

void UpdateProgress(CMainDlg*, const char* name, int first, int last) {
    if (!g_pStatusDlg) return;
    g_pStatusDlg->m_pageStart.Format("%ld", static_cast<long>(first));
    g_pStatusDlg->m_pageEnd.Format("%ld", static_cast<long>(last));
    g_pStatusDlg->m_note.Empty();
    g_pStatusDlg->m_fileName = name ? name : "";
    // Pushes the new field values into the controls, then pumps messages so they repaint mid-run.
    g_pStatusDlg->UpdateData(FALSE);
    DoMsgs();
}
