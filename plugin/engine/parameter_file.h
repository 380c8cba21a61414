// Parameter files: the default "Quirebreak.ini" and the user's ".qbrk" files, one line per
// setting ("KEY;value \r\n", 58 lines in a fixed order). SaveParameters writes every setting of
// the main dialog, the report options, the e-mail settings and the two engine globals;
// LoadParameters reads them back. Neither touches the dialog's controls beyond the exchange
// toward them at the start of a save; callers refresh the controls after a load.
//
// The default file is read from its per-user VirtualStore copy when one exists (the copy's path
// then replaces the caller's), and written there when the install folder refuses it.
#pragma once

class CMainDlg;

// The longest line a reader takes whole, CR LF included.
inline constexpr int kParameterLineMax = 16383;

// Loads the parameter file at `path`, a 256-byte buffer that may be overwritten with the path of
// the file's VirtualStore copy.
void LoadParameters(CMainDlg* dlg, char* path);

void SaveParameters(CMainDlg* dlg, const char* path);
