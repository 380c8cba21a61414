/*
 * Captures name text word by word: step B keeps a word when bFileMatch and g_bFirstWord are both
 * set and starts taking its line, and steps C and D append that line's words, or the next page's
 * first line, to szOutFilenameLine. Globals carry the state between calls: g_bTakeLine and
 * g_bNextPageLine pick the capture, g_lineV holds the line's coordinate (-1 until known) and
 * g_nLineWords counts its words. CaptureNewPage must run before each page.
 */
#include "engine/name_capture.h"

#include <cctype>
#include <cstring>
#include <string>

#include "acro/host_calls.h"
#include "dialogs/main_dlg.h"
#include "engine/found_texts.h"
#include "engine/modes.h"
#include "engine/run_state.h"
#include "engine/text_util.h"

namespace {

// Lines run along h instead of v on a page turned by a quarter.
bool g_linesByH = false;

int LineCoordinate(const CapturedWord& word) { return g_linesByH ? word.h : word.v; }

bool IsPunctuation(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 128 && std::ispunct(byte);
}

bool ModeIs(int mode) { return std::strcmp(g_szFilenameMode, kFilenameModeNames[static_cast<std::size_t>(mode)]) == 0; }

// Steps C 2-4 (and D 2 for the continuing line): takes the word when the line allows it.
void TakeLineWord(const CMainDlg& dlg, const CapturedWord& word) {
    ++g_nLineWords;
    if (g_nLineWords > dlg.TAKENWORDSFORFILENAME) return;
    // Example: with UNTILHHPOSLESSTHAN 400, a word at h 420 ends the line and is not taken, and
    // pushing the count past the limit stops the rest of the line.
    const bool endsLine =
        (!dlg.FIRSTCHAROFWORD.IsEmpty() && std::strncmp(word.text, dlg.FIRSTCHAROFWORD, dlg.FIRSTCHAROFWORD.GetLength()) == 0) ||
        (dlg.UNTILHHPOSLESSTHAN != 0 && word.h >= dlg.UNTILHHPOSLESSTHAN);
    if (endsLine)
        g_nLineWords = dlg.TAKENWORDSFORFILENAME + 1;
    else
        AppendToLine(szOutFilenameLine, word.whole, dlg.ADDBWORDS);
}

}  // namespace

void AppendToLine(char (&line)[1024], std::string_view word, const char* joiner) {
    const std::string_view current = FoundText(line);
    const std::string separator = joiner ? joiner : "";
    const bool star = separator == "*";
    // Example with joiner "*": "Smith" then "," gives "Smith,", then "John" gives "Smith, John",
    // because after punctuation a space is still added unless the line ends in '('.
    const bool joinable = !separator.empty() && !current.empty() &&
                          (!IsPunctuation(current.back()) || current.back() == ':');
    std::string appended;
    if (joinable)
        appended = star ? (word == "," ? "" : " ") : separator;
    else if (star && !current.empty() && current.back() != '(')
        appended = " ";
    appended += word;
    AppendFoundText(line, appended);
}

void CaptureLineAfterFind(const CapturedWord& word) {
    if (!ModeIs(e_name_rest_of_line)) return;
    g_bTakeLine = 1;
    g_lineV = LineCoordinate(word);
}

void CaptureName(const CMainDlg& dlg, const CapturedWord& word) {
    if (bFileMatch && g_bFirstWord) {  // B
        // The same word then passes step C on its own coordinate, so it becomes the line's first
        // word.
        g_bFirstWord = 0;
        KeepFoundText(g_szBuf, word.whole);
        CopyToBuffer(g_szOutPath, word.text);
        g_bTakeLine = 1;
        g_lineV = LineCoordinate(word);
        KeepFoundText(szOutFilenameLine, "");
    }
    if (g_bTakeLine) {  // C
        // A word off the line only resets the count; g_lineV stays, so capture goes on until the
        // page change or the naming clears g_bTakeLine.
        if (LineCoordinate(word) != g_lineV)
            g_nLineWords = 0;
        else
            TakeLineWord(dlg, word);
    }
    if (g_bNextPageLine) {  // D
        if (g_lineV == -1 && word.text[0] != '\0' && std::strcmp(word.text, " ") != 0) g_lineV = LineCoordinate(word);
        if (g_lineV != -1) {
            if (LineCoordinate(word) != g_lineV) {
                g_nLineWords = 0;
                g_bNextPageLine = 0;
            } else {
                TakeLineWord(dlg, word);
            }
        }
    }
}

void TestFilenameText(const CMainDlg& dlg, const CapturedWord& word, bool wordIsFind) {
    if (g_bNameTaken != 1 || dlg.EXTRACTFILENAME.IsEmpty() || !(g_bFindSeen || wordIsFind)) return;
    if ((dlg.EXTRACTFILENAME == word.text && lExtractFilenameNumWords <= 1) ||
        dlg.EXTRACTFILENAME == multiFilenameBuf)
        bFileMatch = 1;
}

void CaptureNewPage() {
    g_linesByH = false;
    if (AVDoc view = AVAppGetActiveDoc()) {
        if (AVPageView pageView = AVDocGetPageView(view)) {
            const ASInt32 rotate = PDPageGetRotate(AVPageViewGetPage(pageView));
            g_linesByH = rotate == 90 || rotate == 270;
        }
    }
    g_nLineWords = 0;
    g_bNextPageLine = 0;
    // In the next-page mode, a line still open at the page end continues on the next page, after a
    // "_" appended with no joiner.
    if (g_bTakeLine == 1) {
        g_bTakeLine = 0;
        if (ModeIs(e_name_rest_of_line_next_page)) {
            g_bNextPageLine = 1;
            g_lineV = -1;
            AppendToLine(szOutFilenameLine, "_", "");
        }
    }
}
