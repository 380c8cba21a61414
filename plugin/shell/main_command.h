// The main command: what the "Extensions" menu item, the tool button and ExRun run. It opens
// the main dialog afresh with the install folder and the default parameter file from the
// registry and the user's VirtualStore base; the previous dialog, if any, is deleted unsaved.
//
// Called by the host's menu and tool bar (plugin_init.cpp) and by the export ExRun; the unload
// procedure closes the dialog. A command that arrives during a run (run_guard.h) is ignored, so
// the running dialog is never deleted under its own run.
#pragma once

class CMainDlg;

// The one open main dialog, or null. Owned here: OpenMainDialog replaces it, CloseMainDialog
// deletes it.
extern CMainDlg* g_pMainDlg;

// The execute procedure of the main menu item and the tool button, and ExRun's body.
void OnMainCommand(void* clientData);

// Deletes the open dialog (unsaved), reads the install paths and the VirtualStore base, and
// creates and shows a new main dialog. Does nothing during a run.
void OpenMainDialog();

// Deletes the open main dialog, if any (its window goes with it). Answers 1.
int CloseMainDialog();
