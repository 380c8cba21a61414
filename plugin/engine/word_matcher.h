// The word matcher: word by word, where the page ranges of a run begin and end. The page scan
// hands every word of every page to MatchWord, which tests it (alone, or as the last word of a
// text of several words) against the find, until and filename texts and, in the position modes,
// against the positions; it opens and closes ranges, names and extracts every closed range, and
// in a show pass highlights the matches instead.
#pragma once

#include <string>

#include "acro/as_types.h"
#include "afx/cstring.h"

class CMainDlg;

// A position text "from[-to][|alt]" of MATCHPOSH or MATCHPOSV, read as three integers.
struct PositionRange {
    int from = 0;
    int to = 0;
    int alt = 0;
};
PositionRange ParsePositionRange(const char* text);

// The five position rules for a word at (h, v) of `length` bytes.
bool PositionTest(const PositionRange& h, const PositionRange& v, int wordH, int wordV, int length);

// Why the find, until, filename or position texts cannot be matched as written (more words than
// the matcher's windows hold, a word longer than a window's place, a position text longer than
// its buffer), for a message before a run; empty when they can.
std::string CheckMatchTexts(const CMainDlg& dlg);

ASBool MatchWord(CMainDlg& dlg, PDWordFinder finder, PDWord word, ASInt32 page, void* clientData);

// Closes the open range at `lastPage` as the page-extract mode says: extracts it (by the unique
// close in the unique modes) unless this is a show pass or a positions pass.
void CloseOpenRange(CMainDlg& dlg, int lastPage);

// The unique close of the unique modes. With `nameByRepeatedText` a repeated name is named by
// the text that repeated it (the last range of a scan) rather than by g_szBuf.
void UniqueClose(CMainDlg& dlg, bool nameByRepeatedText);
