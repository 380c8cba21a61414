// Region text: the position token "[POS h,v]" of an output name's prefix or postfix, replaced
// by the words that stand inside the box it gives on the range's pages, joined without a
// separator. The words are read through the host's word finder from the document in the active
// view into g_positionWords.
#pragma once

#include "acro/as_types.h"
#include "afx/cstring.h"

class CMainDlg;

// The text with its first "[POS...]" token (every copy of it) replaced by the region text.
// `first` and `last` are the 1-based pages the output file holds.
CString ReplacePositionToken(CMainDlg& dlg, const char* text, int first, int last);

// A bracketed token "[h-part,v-part]" replaced by the region text, or the token unchanged when
// it cannot be read.
CString ParsePositionToken(CMainDlg& dlg, const char* token, int first, int last);

// The words of pages first to last (1-based) inside the box; a bound of -1 leaves that side open.
CString GetTextAtPosition(int hLow, int hHigh, int vLow, int vHigh, int first, int last);

// The word callback that fills g_positionWords.
ASBool CollectPositionWord(PDWordFinder finder, PDWord word, ASInt32 page, void* clientData);
