// WordTable: the words of one or more pages with the whole-point position of each word's
// bottom-left corner, kept so that a search can look at all of them after the host's word
// enumeration has finished. Two instances: g_positionWords (the position tokens of the output
// naming) and g_addressWords (the recipient address search). Both are filled by word callbacks
// that follow one append rule (AppendWord).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "acro/as_types.h"

struct WordTable {
    static constexpr int kCapacity = 32768;
    // A count of kCapacity + 1 marks a table that was offered more words than it holds.
    static constexpr int kOverflowed = kCapacity + 1;

    // The entries, as many as the most words held since the table was made (never more than
    // kCapacity): they grow with the words instead of being made when the plug-in loads.
    std::vector<std::string> text;
    std::vector<int> h;
    std::vector<int> v;
    int count = 0;

    // Forgets the words; the entries keep their old contents until appends overwrite them.
    void Clear() { count = 0; }
    // Puts a word after the last one; a full table only counts it.
    void Add(std::string word, int wordH, int wordV);
    bool Overflowed() const { return count > kCapacity; }
};

extern WordTable g_positionWords;
extern WordTable g_addressWords;

// A whole-point coordinate from the host's 16.16 fixed value, truncated toward zero.
int WholePoints(ASFixed value);

// Reads a word's text into `buffer` as the host copies it into 255 bytes (cut on a character
// boundary), and answers the word's whole text: the buffer's, or, when the copy may have cut it,
// the word read again whole into `longText`.
std::string_view ReadWordText(PDWord word, char (&buffer)[256], std::string& longText);

// The append rule of both collectors, for one word the host's enumeration offers; with
// `wholeWords` the table takes the word's whole text, else what 255 bytes keep of it. Answers the
// collector's answer to the host: 1 for the next word, 0 to end the page (the table already
// overflowed, with the alert "Too many words on the page for internal memory to handle! 32768";
// or the run's stop flag is set). A host error while the word is read is shown as
// "Abort!! Error message: %s" and raised again to the enumeration's caller (code 0 is passed
// over).
ASBool AppendWord(WordTable& table, PDWord word, bool wholeWords = false);

// Collects the words of pages first to last (0-based, inclusive; a last of -1: the document's
// last page) of the document in the active
// view through `collector` into its table, cleared first. Sets CurrentAVDoc, CurrentPDDoc and
// g_nPages to that document's. False, after the alert "WordFinder Can't open current file"
// when there is no document in view, or "Abort!! Find Word Error message: %s" when a page's
// enumeration raised (the remaining pages are not read).
bool CollectWordsOfActiveDocument(WordTable& table, PDWordProc collector, int first, int last);
