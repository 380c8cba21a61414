#include "shell/main_command.h"

#include "dialogs/main_dlg.h"
#include "engine/folders.h"
#include "shell/install_paths.h"
#include "shell/run_guard.h"

CMainDlg* g_pMainDlg = nullptr;

// On its home platform the command first lets drag-and-drop and copy-data messages through the
// process's message filter and registers the common controls. Neither has a counterpart here:
// no filter stands between processes and the framework's windows, and the Qt widgets behind the
// controls need nothing but the host's application object.
void OnMainCommand(void*) { OpenMainDialog(); }

void OpenMainDialog() {
    if (RunInProgress()) return;
    CloseMainDialog();
    // The dialog templates are the plug-in's own, registered when the module was loaded: no
    // resource module has to be made current before the dialog is created.
    ReadInstallPaths();
    g_strVirtualStore = VirtualStoreBaseFromRegistry();
    g_pMainDlg = new CMainDlg(nullptr);
    g_pMainDlg->ShowWindow(SW_SHOW);
}

int CloseMainDialog() {
    delete g_pMainDlg;
    g_pMainDlg = nullptr;
    return 1;
}
