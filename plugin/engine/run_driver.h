// The run driver: one split run (or positions pass) from start to end. It resets the run state,
// opens the processing status window, fixes the source (the document in view or the file
// FILENAME, which it opens), creates the reports, scans the document inside a host frame of its
// own, closes the reports, tells the outcome and offers the text report, and runs the e-mail
// phase. Called by the main dialog's Process and View Current Page h,v commands.
#pragma once

#include <string>

#include "afx/cstring.h"

class CMainDlg;

void ProcessFile(CMainDlg* dlg, bool useCurrent);

// The folder part of a source path for SPLITTOSOURCE: the text before its last separator (in
// the Windows form a backslash or a colon) after the first character; the first character alone
// when there is none (the root "/", or the letter of "C:").
CString SourceFolderOf(const CString& filename);
