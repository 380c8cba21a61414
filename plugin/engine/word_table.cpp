/*
 * Gathers words and their whole-point positions into tables after the host's per-page word
 * enumeration. CollectWordsOfActiveDocument clears the table, finds the active document and runs a
 * word finder on each page. The finder calls the given collector, which appends through AppendWord
 * into WordTable::Add. A full table first counts one word too many and then ends each later page
 * with an alert.
 */
#include "engine/word_table.h"

#include <cstring>
#include <utility>

#include "acro/host_calls.h"
#include "engine/found_texts.h"
#include "engine/host_alerts.h"
#include "engine/run_state.h"

WordTable g_positionWords;
WordTable g_addressWords;

// Truncates toward zero, so 1.5 and -1.5 give 1 and -1.
int WholePoints(ASFixed value) { return static_cast<int>(value / 65536); }

void WordTable::Add(std::string word, int wordH, int wordV) {
    if (count < kCapacity) {
        const auto at = static_cast<std::size_t>(count);
        // The vectors grow only when count reaches their size, so entries from before a Clear are
        // reused.
        if (at >= text.size()) {
            text.resize(at + 1);
            h.resize(at + 1);
            v.resize(at + 1);
        }
        text[at] = std::move(word);
        h[at] = wordH;
        v[at] = wordV;
    }
    // Counting past kCapacity marks overflow for AppendWord and Overflowed.
    ++count;
}

std::string_view ReadWordText(PDWord word, char (&buffer)[256], std::string& longText) {
    constexpr ASInt32 kLength = 255;
    const ASInt32 written = PDWordGetString(word, buffer, kLength);
    // The text is taken as whole only when the host wrote at most 250 bytes. Otherwise the word is
    // read again through ReadWholeHostText, with a first size of 510.
    if (written >= 0 && written + 4 < kLength) return buffer;
    longText = ReadWholeHostText(2 * kLength, [word](char* text, ASInt32 size) {
                   return PDWordGetString(word, text, size);
               }).buffer;
    // Trims the string to its NUL, since it may be longer than the text.
    longText.resize(std::strlen(longText.c_str()));
    return longText;
}

ASBool AppendWord(WordTable& table, PDWord word, bool wholeWords) {
    // Word 32769 is only counted. From the next word on, each call shows the alert and ends the
    // page.
    if (table.count > WordTable::kCapacity) {
        AVAlertNote("Too many words on the page for internal memory to handle! 32768");
        return 0;
    }
    if (g_bStop) return 0;
    DURING
        char text[256] = {};
        std::string longText;
        const std::string_view whole = ReadWordText(word, text, longText);
        ASFixedQuad quad{};
        PDWordGetNthQuad(word, 0, &quad);
        table.Add(std::string(wholeWords ? whole : text), WholePoints(quad.bl.h), WholePoints(quad.bl.v));
    HANDLER
        const ASErrorCode code = ERRORCODE;
        if (code == 0) return 1;
        AlertHostError("Abort!! Error message: %s", code);
        ASRaise(code);
    END_HANDLER
    return 1;
}

bool CollectWordsOfActiveDocument(WordTable& table, PDWordProc collector, int first, int last) {
    table.Clear();
    CurrentAVDoc = AVAppGetActiveDoc();
    CurrentPDDoc = CurrentAVDoc ? AVDocGetPDDoc(CurrentAVDoc) : nullptr;
    if (!CurrentAVDoc || !CurrentPDDoc) {
        AVAlertNote("WordFinder Can't open current file");
        return false;
    }
    ShowBusyCursor();
    ASCallback callback = ASCallbackCreate(acro::import::Extension(), collector);
    g_nPages = PDDocGetNumPages(CurrentPDDoc);
    if (last < 0) last = g_nPages - 1;
    for (int page = first; page <= last && !g_bStop; ++page) {
        // A new finder is created for each page and destroyed after it, including when the
        // enumeration raises.
        PDWordFinder finder = PDDocCreateWordFinder(CurrentPDDoc, nullptr, nullptr, nullptr, 4, 4, nullptr);
        DURING
            PDWordFinderEnumWords(finder, page, callback, nullptr);
        HANDLER
            PDWordFinderDestroy(finder);
            AlertHostError("Abort!! Find Word Error message: %s", ERRORCODE);
            return false;
        END_HANDLER
        PDWordFinderDestroy(finder);
    }
    return true;
}
