/*
 * Replaces a "[POS h,v]" token in an output name with the words that lie inside a box on the
 * output's pages. ReplacePositionToken cuts out the token and rebuilds it in brackets, and
 * ParsePositionToken splits it into two ranges. GetTextAtPosition fills g_positionWords through
 * CollectPositionWord, keeps the words whose v and h positions fall in the box, and filters the
 * joined text for use in names.
 */
#include "engine/region_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "acro/host_calls.h"
#include "afx/afx_message_box.h"
#include "engine/output_naming.h"
#include "engine/run_state.h"
#include "engine/text_util.h"
#include "engine/viewer_helpers.h"
#include "engine/word_table.h"

namespace {

struct Range {
    int low;
    int high;
};

// "n" or "low-high"; a "-" that begins the part is the number's sign, not the separator.
Range ParseRange(const std::string& part) {
    // A part with no dash, such as "40", gives 40 to 40, and "10-50" gives 10 to 50. In "-1" the
    // dash comes first, so both bounds stay -1, which leaves the range open on both sides.
    Range range{static_cast<int>(std::atol(part.c_str())), 0};
    range.high = range.low;
    const auto dash = part.find('-');
    if (dash != std::string::npos && dash > 0) range.high = static_cast<int>(std::atol(part.c_str() + dash + 1));
    return range;
}

// Both bounds are inclusive: with 10 to 50, the values 10 and 50 are both inside.
bool Inside(int value, int low, int high) { return (low == -1 || value >= low) && (high == -1 || value <= high); }

}  // namespace

CString ReplacePositionToken(CMainDlg& dlg, const char* text, int first, int last) {
    std::string result = text;
    const auto open = result.find("[POS");
    if (open == std::string::npos) return CString(result);
    const auto close = result.find(']', open);
    if (close == std::string::npos) return CString(result);
    const std::string whole = result.substr(open, close - open + 1);
    // For "pre[POS 10-50,-1]post" the inner text is " 10-50,-1", and it is rebuilt as "[
    // 10-50,-1]". The leading space is harmless because atol skips whitespace.
    const std::string inner = result.substr(open + 4, close - open - 4);
    const CString replacement = ParsePositionToken(dlg, ("[" + inner + "]").c_str(), first, last);
    // Every copy of exactly this token text gets the same region text; a second token that differs
    // from the first is left as it stands.
    ReplaceAll(result, whole, replacement.str());
    return CString(result);
}

CString ParsePositionToken(CMainDlg&, const char* token, int first, int last) {
    const std::string text = token;
    const auto open = text.find('[');
    if (open == std::string::npos) return CString(text);
    const auto close = text.find(']', open);
    if (close == std::string::npos || close == 0) return CString(text);
    const std::string inner = text.substr(open + 1, close - open - 1);
    const auto comma = inner.find(',');
    // A comma in first place (an empty h part) or no comma at all leaves the token unchanged.
    if (comma == std::string::npos || comma == 0) return CString(text);
    const Range h = ParseRange(inner.substr(0, comma));
    const Range v = ParseRange(inner.substr(comma + 1));
    const CString region = GetTextAtPosition(h.low, h.high, v.low, v.high, first, last);
    return CString(text.substr(0, open) + region.str() + text.substr(close + 1));
}

CString GetTextAtPosition(int hLow, int hHigh, int vLow, int vHigh, int first, int last) {
    // Pages are 1-based here but are collected 0-based, so pages 1 to 3 are read as pages 0 to 2.
    if (first < 1 || last < first) return CString();
    if (!CollectWordsOfActiveDocument(g_positionWords, &CollectPositionWord, first - 1, last - 1)) return CString();

    if (g_positionWords.count == 0) return CString();
    // After an overflow the alert is shown and the text is empty, rather than a region text built
    // from part of the words.
    if (g_positionWords.Overflowed()) {
        AfxMessageBox("Too many words on the page!", MB_OK);
        return CString();
    }
    std::string region;
    for (int i = 0; i < g_positionWords.count; ++i) {
        DoMsgs();
        const auto entry = static_cast<std::size_t>(i);
        // Words join in the order they were collected, with no separator, so "Invoice" followed by
        // "42" gives "Invoice42".
        if (Inside(g_positionWords.v[entry], vLow, vHigh) && Inside(g_positionWords.h[entry], hLow, hHigh))
            region += g_positionWords.text[entry];
    }
    // The region text goes into output names: it passes the same filter as every page text.
    return CString(FilterNameText(region));
}

// The words go into names, which tell apart texts that differ only past a word's 255 bytes.
ASBool CollectPositionWord(PDWordFinder, PDWord word, ASInt32, void*) {
    return AppendWord(g_positionWords, word, true);
}
