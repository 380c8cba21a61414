/*
 * Selects one word on a page of the active view and scrolls to it, then counts it and lets the
 * user's answer end the pass.
 */
#include "engine/match_highlight.h"

#include "acro/host_calls.h"
#include "engine/run_state.h"

void ShowMatchHighlight(CMainDlg& /*dlg*/, ASUns16 wordOffset, int page) {
    AVDoc view = AVAppGetActiveDoc();
    PDDoc doc = AVDocGetPDDoc(view);
    PDPage pdPage = PDDocAcquirePage(doc, page);

    const HiliteEntry entry = {wordOffset, 0};  // length 0: that one word
    PDTextSelect selection = PDTextSelectCreatePageHilite(pdPage, &entry, 1);
    AVDocSetSelection(view, ASAtomFromString("Text"), selection, true);
    AVDocShowSelection(view);
    // The page is released only after the selection has been built from it.
    PDPageRelease(pdPage);

    ++g_nHighlights;
    if (AVAlertConfirm(kShowNextHighlightQuestion) == 0) g_bStop = 1;
}
