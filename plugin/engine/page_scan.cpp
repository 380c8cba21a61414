/*
 * Runs a split, show pass or positions pass over the document in view. Bookmark modes go to the
 * bookmark split. Otherwise the run state is reset and a host callback is made that hands each
 * word to MatchWord. Each page from the start page up to the end page is then read with a fresh
 * word finder, or only the page in view for a positions pass. After the loop the range still open
 * is closed at the end page, a split run gets its report count lines, and a show pass ends with
 * its message.
 */
#include "engine/page_scan.h"

#include <algorithm>
#include <cstdio>

#include "acro/host_calls.h"
#include "dialogs/main_dlg.h"
#include "engine/bookmark_split.h"
#include "engine/found_texts.h"
#include "engine/host_alerts.h"
#include "engine/modes.h"
#include "engine/name_capture.h"
#include "engine/reports.h"
#include "engine/run_state.h"
#include "engine/word_matcher.h"

namespace {

bool IsBookmarkMode() {
    return lAquireType == e_bookmarks || lAquireType == e_bookmarks_root || lAquireType == e_bookmarks_level2;
}

// Only a show pass that was not stopped gets a message, and which one depends on whether any match
// was highlighted.
void EndShowPass() {
    if (!g_bShow || g_bStop) return;
    AVAlertNote(g_nHighlights > 0
                    ? "No more matches found."
                    : "No matches found,\r\nplease note: word searching is case sensitive & must contain the full word");
}

// The range still open after the last page (`end` is the loop's end).
void CloseLastRange(CMainDlg& dlg, int end) {
    // A negative lStartPage means no range is open, so nothing is extracted.
    if (lStartPage < 0) return;
    // With end 10 the range ends at 0-based page 9; a range that started at or past end still ends
    // at its own start page.
    lEndPage = std::max(end - 1, lStartPage);
    // Show and positions passes mark the range's end but extract nothing.
    if (g_bShow || g_bPositions) return;
    // With no find string and no name text, the range is named by the text matched at the
    // position.
    if (dlg.FINDSTRING.IsEmpty() && g_szBuf[0] == '\0') CopyFoundText(g_szBuf, g_szHVMatch);
    // With an end of 1 the unique mode becomes e_from_to_next, and lAquireType keeps that value
    // after the close.
    if (end == 1 && lAquireType == e_from_to_nextu) lAquireType = e_from_to_next;
    // Unique modes close through UniqueClose, which does the naming and extraction, so the code
    // below is skipped.
    if (lAquireType == e_from_to_nextu || lAquireType == e_from_to_nextu_position) {
        UniqueClose(dlg, true);
        return;
    }
    // The position mode names the file by its captured line when one was captured, otherwise by
    // the name text.
    const bool byLine = lAquireType == e_from_to_next_position && szOutFilenameLine[0] != '\0';
    // This mode extracts only the matched page, whatever page the loop reached.
    if (lAquireType == e_matched_page_only) lEndPage = lStartPage;
    char* path = dlg.AquireFilename(byLine ? szOutFilenameLine : g_szBuf);
    dlg.ExtractPages(path, lStartPage, lEndPage);
    // Marks the range as closed, so a later close does not extract it again.
    lStartPage = -1;
}

}  // namespace

ASBool WordCallbackThunk(PDWordFinder finder, PDWord word, ASInt32 page, void* clientData) {
    return MatchWord(*g_pScanDlg, finder, word, page, clientData);
}

// Every line ends in CRLF; the column heads are padded to the same widths as the word lines under
// them.
void WritePositionsFileHeader(std::FILE* file, const char* positionsPath, const char* sourceFilename) {
    std::fprintf(file, "View file: %s\r\n", positionsPath);
    std::fprintf(file, "Source PDF File: %s\r\n\r\n", sourceFilename);
    std::fputs("Below are the coordinate positions of every word on the current page in view,\r\n"
               "to optionally match on this position enter the coordinates in the main screen 'At position' boxes\r\n"
               "i.e. h=horizontal position, v=vertical position\r\n\r\n",
               file);
    std::fprintf(file, "%-20s\t%-3s\t%-3s\r\n", "Word", "Horiz", "Vert");
    std::fprintf(file, "%-20s\t%-3s\t%-3s\r\n\r\n", "----", "-----", "----");
}

void ScanDocument(CMainDlg& dlg) {
    // A positions pass lists the words of the page in view whatever the page-extract mode.
    if (IsBookmarkMode() && !g_bPositions) {
        if (g_bShow) {
            AVAlertNote("Sorry can't show with bookmarks, can extract only");
            EndShowPass();
            return;
        }
        SplitByBookmarks(dlg);
        WriteReportClosingCounts();
        return;
    }

    AVDoc view = AVAppGetActiveDoc();
    PDDoc doc = view ? AVDocGetPDDoc(view) : nullptr;
    if (!view || !doc) {
        AVAlertNote("WordFinder Can't open current file");
        return;
    }
    ShowBusyCursor();
    const int pages = PDDocGetNumPages(doc);
    ResetRunStateForScan(&dlg, view, doc, pages);
    ASCallback callback = ASCallbackCreate(acro::import::Extension(), &WordCallbackThunk);

    int end = pages;
    // A negative TOPAGE counts back from the end: with 50 pages and TOPAGE -5, end is 45 and
    // g_nPages becomes 45. With TOPAGE -60 the sum is not positive, so all 50 pages are read. A
    // TOPAGE of 0 also reads all pages, and a positive TOPAGE is taken as the 1-based last page.
    if (dlg.TOPAGE < 0 && pages + dlg.TOPAGE > 0) {
        end = pages + dlg.TOPAGE;
        g_nPages = end;
    } else if (dlg.TOPAGE >= 1) {
        end = dlg.TOPAGE;
    }
    // STARTFROMPAGE is 1-based; 0 and 1 both start at the first page.
    int first = dlg.STARTFROMPAGE > 1 ? dlg.STARTFROMPAGE - 1 : 0;
    // One past the last page read. Pages past the document's end hold no words: the loop stops
    // at the page count, while the last range still closes at `end`.
    int last = std::min(end, pages);
    if (g_bPositions) {
        // The positions pass reads just the page in view, whatever the start and end settings say.
        first = PDPageGetNumber(AVPageViewGetPage(AVDocGetPageView(view)));
        last = first + 1;
    }

    // g_bStop is tested between pages, so a stop finishes the current page and the open range is
    // still closed below.
    for (int page = first; page < last && !g_bStop; ++page) {
        CaptureNewPage();
        // The low-memory safeguard of the page copy may have reopened the source since the last
        // page: CurrentPDDoc is the source as it is open now.
        PDWordFinder finder =
            PDDocCreateWordFinder(CurrentPDDoc, nullptr, nullptr, nullptr, 4, 4, nullptr);
        DURING
            PDWordFinderEnumWords(finder, page, callback, nullptr);
        // On a host error the finder is destroyed and the scan returns at once: the last range is
        // not closed and no count lines are written.
        HANDLER
            PDWordFinderDestroy(finder);
            AlertHostError("Abort!! Find Word Error message: %s", ERRORCODE);
            return;
        END_HANDLER
        PDWordFinderDestroy(finder);
    }

    CloseLastRange(dlg, end);
    // Count lines are written only for split runs.
    if (!g_bShow && !g_bPositions) WriteReportClosingCounts();
    EndShowPass();
}
