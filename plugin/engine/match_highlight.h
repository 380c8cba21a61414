// The show pass's view of one match: selects the matched word in the active view with
// highlighting, scrolls the view to it, counts it in g_nHighlights and asks whether to go on;
// the answer No sets g_bStop, which ends the pass.
//
// Called by the word matcher in a show pass for every find and every until match. Relies on the
// host's text selection, view and alert calls; host errors pass on to the caller's frame.
#pragma once

#include "acro/as_types.h"

class CMainDlg;

inline constexpr const char* kShowNextHighlightQuestion = "Show next highlight";

// `wordOffset` is the matched word's offset value on its page, `page` the 0-based page.
void ShowMatchHighlight(CMainDlg& dlg, ASUns16 wordOffset, int page);
