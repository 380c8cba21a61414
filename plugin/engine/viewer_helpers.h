// Viewer helpers the engine and the windows share: opening a PDF file by path in the host's
// viewer, closing the active view, the plug-in's one message pump, and the progress shown in
// and the closing of the processing status window.
#pragma once

class CMainDlg;

// Opens the file in a view of the host, which becomes the active view: 1. Shows
// "Can't open file: " and the path and answers 0 when the host cannot open it.
short OpenAVDoc(const char* path);

// Closes the host's active view with the host's ordinary close; nothing when none is active.
void CloseCurrentAVDoc();

// Takes and dispatches every pending window message of the thread; never waits for one.
void DoMsgs();

// Ends and destroys the processing status window, if there is one.
void CloseStatusDialog();

// Shows a file name and a page range in the processing status window, if there is one.
void UpdateProgress(CMainDlg* dlg, const char* name, int first, int last);
