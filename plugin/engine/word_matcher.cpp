/*
 * Decides, word by word, where extraction ranges open and close. For each word MatchWord reads its
 * text and position, slides it into the find, until and filename windows, and opens a range on the
 * word after a find. It then tests the word as a find, by text or by position, runs the filename
 * test, and closes and extracts the open range at a find or an until match. Shared run state links
 * the calls: lStartPage (-1 when no range is open), bMatch (a find awaiting its first page) and
 * fromMatchUntil (a range awaiting its until text).
 */
#include "engine/word_matcher.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "acro/host_calls.h"
#include "dialogs/main_dlg.h"
#include "engine/found_texts.h"
#include "engine/host_alerts.h"
#include "engine/match_highlight.h"
#include "engine/modes.h"
#include "engine/name_capture.h"
#include "engine/page_extraction.h"
#include "engine/run_state.h"
#include "engine/text_util.h"
#include "engine/word_table.h"

namespace {

// A word that does not fit a window place takes one that no text can equal, so that neither a
// cut word nor an overlong one ever completes a find.
constexpr const char* kOverlongWordPlace = "\x7f";


int WindowWords(int count) { return std::clamp(count, 0, kWordWindowPlaces); }

// Slides the word into the first `count` places of a window and joins them into `joined`.
void SlideIntoWindow(char (&window)[kWordWindowPlaces][kWordWindowWordSize], int count, const char* word,
                     char (&joined)[1024]) {
    // A window of 0 or 1 words is never filled, so `joined` keeps whatever the caller put there.
    count = WindowWords(count);
    if (count <= 1) return;
    const bool fits = std::strlen(word) < kWordWindowWordSize;
    int place = 0;
    while (place < count && window[place][0] != '\0') ++place;
    // When every place is taken, the oldest word shifts out. For example, with count 3, "a b c"
    // plus "d" becomes "b c d".
    if (place == count) {
        for (int i = 1; i < count; ++i) std::memcpy(window[i - 1], window[i], kWordWindowWordSize);
        place = count - 1;
    }
    CopyToBuffer(window[place], fits ? word : kOverlongWordPlace);
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i) text += ' ';
        text += window[i];
    }
    CopyToBuffer(joined, text);
}

bool TextTest(const CString& text, int count, const char* word, const char* joined, bool ignoreCase) {
    if (text.IsEmpty()) return false;
    const bool single = WindowWords(count) <= 1;
    // With one word the word itself is compared. Otherwise the joined window is, which equals the
    // text only once the last `count` words have been read.
    if ((single && std::strcmp(text, word) == 0) || std::strcmp(text, joined) == 0) return true;
    return ignoreCase && ((single && strcasecmp(text, word) == 0) || strcasecmp(text, joined) == 0);
}

PositionRange PositionRangeOf(const CString& text) {
    char buffer[255] = {};
    // The buffer holds 254 bytes, which is the limit CheckMatchTexts enforces on position texts.
    CopyToBuffer(buffer, text.str());
    return ParsePositionRange(buffer);
}

bool IsUniqueMode() { return lAquireType == e_from_to_nextu || lAquireType == e_from_to_nextu_position; }

void Extract(CMainDlg& dlg, const char* name) {
    char* path = dlg.AquireFilename(name);
    dlg.ExtractPages(path, lStartPage, lEndPage);
}

// The actions of a find at the position (step 8's position branch, and step 9's until match),
// with the word's whole text.
void PositionFind(CMainDlg& dlg, std::string_view word, ASUns16 offset, int page) {
    // With no find text, a range that is still open takes the previous position match as its name
    // before it is closed.
    if (lStartPage >= 0 && dlg.FINDSTRING.IsEmpty()) CopyFoundText(g_szBuf, g_szHVMatch);
    // The range ends on the page before this one, but never before its own first page.
    CloseOpenRange(dlg, std::max(page - 1, lStartPage));
    // The matched word's text is stored so it can name the next range.
    if (dlg.FINDSTRING.IsEmpty()) KeepFoundText(g_szHVMatch, word);
    // bMatch makes the next word open the new range at its page.
    bMatch = 1;
    g_bUntilPos = 1;
    fromMatchUntil = 0;
    if (g_bShow) ShowMatchHighlight(dlg, offset, page);
    KeepFoundText(szOutFilenameLine, word);
}

}  // namespace

PositionRange ParsePositionRange(const char* text) {
    PositionRange range;
    // Readings: "10-20|5" gives from 10, to 20, alt 5. The searches begin after the first
    // character, so "-30" is a negative from with to and alt also -30. An empty text gives all
    // zeros.
    range.from = static_cast<int>(std::atol(text));
    range.to = range.alt = range.from;
    if (text[0] == '\0') return range;
    if (const char* dash = std::strchr(text + 1, '-'))
        range.to = static_cast<int>(std::atol(dash + 1));
    if (const char* bar = std::strchr(text + 1, '|'))
        range.alt = static_cast<int>(std::atol(bar + 1));
    return range;
}

bool PositionTest(const PositionRange& h, const PositionRange& v, int wordH, int wordV,
                  int length) {
    // A word matches when its v lies in from..to or equals alt, and likewise for h.
    const bool inBox = ((v.from <= wordV && wordV <= v.to) || wordV == v.alt) &&
                       ((h.from <= wordH && wordH <= h.to) || wordH == h.alt);
    // A negative h.from means any h on line v.from for a word of exactly -h.from bytes. For
    // example, "-5" matches 5-byte words. A zero from stands for any position on that axis.
    const bool anyHForLength = wordV == v.from && h.from < 0 && length == -h.from;
    const bool anyVForLength = v.from < 0 && wordH == h.from && length == -v.from;
    const bool anyH = wordV == v.from && h.from == 0;
    const bool anyV = v.from == 0 && wordH == h.from;
    return inBox || anyHForLength || anyVForLength || anyH || anyV;
}

std::string CheckMatchTexts(const CMainDlg& dlg) {
    const struct {
        const char* label;
        const CString& text;
    } texts[] = {{"Find word(s):", dlg.FINDSTRING},
                 {"Extract until word(s):", dlg.EXTRACTUNTIL},
                 {"Use as filename after text:", dlg.EXTRACTFILENAME}};
    for (const auto& entry : texts) {
        int words = 0;
        std::size_t longest = 0;
        const std::string& text = entry.text.str();
        for (std::size_t at = 0; at < text.size();) {
            // Runs of spaces give empty tokens, which are counted neither as words nor for the
            // longest word.
            const std::size_t end = std::min(text.find(' ', at), text.size());
            if (end > at) ++words, longest = std::max(longest, end - at);
            at = end + 1;
        }
        if (words > kWordWindowPlaces)
            return std::string("The text of \"") + entry.label + "\" has more than 20 words; at most 20 can be matched.";
        if (longest >= kWordWindowWordSize)
            return std::string("A word of \"") + entry.label + "\" is longer than 49 characters and cannot be matched.";
    }
    for (const CString* position : {&dlg.MATCHPOSH, &dlg.MATCHPOSV})
        if (position->GetLength() > 254) return "A position text is longer than 254 characters and cannot be read.";
    return std::string();
}

void UniqueClose(CMainDlg& dlg, bool nameByRepeatedText) {
    dlg.AquireFilename(szOutFilenameLine);
    if (g_nSequence > 0) --g_nSequence;
    // When the name repeats the last range's name, the start goes back to the first page stored at
    // the last non-repeating close, so the extraction spans both ranges.
    if (NameRepeatsLastRange()) {
        lStartPage = g_uniqueStart;
        const bool byLine = nameByRepeatedText && FoundText(g_szBuf) != FoundText(g_szLastBuf2);
        Extract(dlg, byLine ? szOutFilenameLine : g_szBuf);
    } else {
        // The start is stored so that a later range with the same name can extend back to it.
        g_uniqueStart = lStartPage;
        Extract(dlg, g_szBuf);
        lStartPage = -1;
    }
    // Stored for the next unique close's comparison.
    CopyFoundText(g_szLastBuf2, g_szBuf);
}

void CloseOpenRange(CMainDlg& dlg, int lastPage) {
    // A negative lStartPage means no range is open.
    if (lStartPage < 0) return;
    lEndPage = lastPage;
    // Show and positions passes record the end but extract nothing and leave the range open.
    if (g_bShow || g_bPositions) return;
    if (IsUniqueMode()) {
        UniqueClose(dlg, false);
        return;
    }
    // In this mode only the page of the find is extracted.
    if (lAquireType == e_matched_page_only) lEndPage = lStartPage;
    Extract(dlg, g_szBuf);
    lStartPage = -1;
}

ASBool MatchWord(CMainDlg& dlg, PDWordFinder, PDWord word, ASInt32 page, void*) {
    // Returning 0 ends the host's word enumeration.
    if (g_bStop) return 0;
    DURING
        multiBuf[0] = multiEndBuf[0] = multiFilenameBuf[0] = '\0';
        std::memset(wdbuf, 0, sizeof wdbuf);
        // static so that the storage wholeWord may view outlives this call.
        static std::string longWord;  // the word's text where wdbuf cannot hold it
        const std::string_view wholeWord = ReadWordText(word, wdbuf, longWord);
        ASFixedQuad quad{};
        PDWordGetNthQuad(word, 0, &quad);
        // The bottom-left of the word's first quad, in whole points, is the position every test
        // uses.
        const int h = WholePoints(quad.bl.h);
        const int v = WholePoints(quad.bl.v);
        const ASUns16 offset = PDWordGetCharOffset(word);
        const CapturedWord captured{wdbuf, wholeWord, h, v};
        if (g_bPositions && g_positionsFile) {
            // One line per word in the positions file, with the text padded to 20 characters. It
            // is flushed each word so the file is complete even if the run stops.
            std::fprintf(g_positionsFile, "%s\t%-3d\t%-3d\r\n", PadToCharacters(wdbuf, 20).c_str(), h, v);
            std::fflush(g_positionsFile);
        }

        SlideIntoWindow(g_findWin, lExtractOnCharsNumWords, wdbuf, multiBuf);
        SlideIntoWindow(g_untilWin, lExtractUntilCharsNumWords, wdbuf, multiEndBuf);
        SlideIntoWindow(g_fileWin, lExtractFilenameNumWords, wdbuf, multiFilenameBuf);

        // A find on the previous word opens the range at this word's page. Unless the filename
        // test has already named it, the range takes the stored position match or this word's text
        // as its name.
        if (bMatch) {
            lStartPage = page;
            if (!bFileMatch) {
                const bool byPosition = std::strcmp(g_szFilenameMode, kFilenameModeNames[e_name_hv_match]) == 0;
                if (byPosition)
                    CopyFoundText(g_szBuf, g_szHVMatch);
                else
                    KeepFoundText(g_szBuf, wholeWord);
                dlg.AquireFilename(g_szBuf);
                if (g_nSequence > 0) --g_nSequence;
                CaptureLineAfterFind(captured);
            }
        }
        CaptureName(dlg, captured);

        // Whether this word is a find, decided before the filename test, which reads nothing
        // that the find's actions change.
        const bool ignoreCase = dlg.IGNORECASE != 0;
        // The until-position mode tests positions only until its until match sets g_bUntilPos.
        const bool positionBranch = lAquireType == e_from_to_next_position || lAquireType == e_from_to_nextu_position ||
                                    (lAquireType == e_from_to_until_position && !g_bUntilPos);
        const bool found = TextTest(dlg.FINDSTRING, lExtractOnCharsNumWords, wdbuf, multiBuf, ignoreCase);
        const int length = static_cast<int>(std::strlen(wdbuf));
        // In until mode a second find is ignored while a range waits for its until text. In
        // until-position mode finds come only from the position branch.
        const bool ignored = (lAquireType == e_from_to_until && fromMatchUntil) || lAquireType == e_from_to_until_position;
        const bool isFind = positionBranch ? (dlg.FINDSTRING.IsEmpty() || found) &&
                                                 PositionTest(PositionRangeOf(dlg.MATCHPOSH),
                                                              PositionRangeOf(dlg.MATCHPOSV), h, v, length)
                                           : found && !ignored;

        // Cleared before the filename test so that only this word's finds can set them again.
        bMatch = 0;
        bFileMatch = 0;
        TestFilenameText(dlg, captured, isFind);

        // A text find closes any open range on the page before, then waits for the next word to
        // open the new one.
        if (isFind && !positionBranch) {
            CloseOpenRange(dlg, std::max(page - 1, lStartPage));
            bMatch = 1;
            fromMatchUntil = 1;
            if (g_bShow) ShowMatchHighlight(dlg, offset, page);
        } else if (isFind) {
            PositionFind(dlg, wholeWord, offset, page);
        }
        if (isFind) g_bFindSeen = 1;

        const bool untilFound = TextTest(dlg.EXTRACTUNTIL, lExtractUntilCharsNumWords, wdbuf, multiEndBuf, ignoreCase);
        if (lAquireType == e_from_to_until_position && untilFound && g_bUntilPos) {
            // All three bounds are the same value, so only that exact h and v match, or the length
            // rules when a value is negative or zero.
            const PositionRange uh{dlg.UNTILMATCHPOSH, dlg.UNTILMATCHPOSH, dlg.UNTILMATCHPOSH};
            const PositionRange uv{dlg.UNTILMATCHPOSV, dlg.UNTILMATCHPOSV, dlg.UNTILMATCHPOSV};
            if (PositionTest(uh, uv, h, v, length)) PositionFind(dlg, wholeWord, offset, page);
        }
        if (lAquireType == e_from_to_until && untilFound && fromMatchUntil) {
            // An until match closes the range including this page.
            CloseOpenRange(dlg, std::max(page, lStartPage));
            bMatch = 0;
            fromMatchUntil = 0;
            if (g_bShow) ShowMatchHighlight(dlg, offset, page);
        }
    HANDLER
        const ASErrorCode code = ERRORCODE;
        // Error code 0 lets the enumeration go on. Any other code is shown and raised again to the
        // caller.
        if (code == 0) return 1;
        AlertHostError("Abort!! Error message: %s", code);
        ASRaise(code);
    END_HANDLER
    return 1;
}
