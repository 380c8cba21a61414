// The recipient address finder of the e-mail phase: opens an output file in the host's viewer,
// collects every word of every page with its position into g_addressWords, orders the words by
// their vertical position, blanks repeated words, and takes the last word with an "@" inside
// the address box of the e-mail settings, joined with the words beside it on its line and cut
// at the after and before texts. Relies on the host's word finder (through the imported
// tables), the shared append rule of the word tables and the viewer helpers.
#pragma once

#include <string>

#include "acro/as_types.h"
#include "afx/cstring.h"

class CEmailSettingsDlg;
struct WordTable;

// The address box and the two label texts. A bound of -1 is open.
struct AddressSearch {
    int vertFrom = 0;        // lowest v of the address word
    int vertTo = 9999;       // highest v of the address word
    int horizFrom = 0;       // lowest h of the address word and of every word joined before it
    int horizTo = 9999;      // highest h of the address word and of every word joined after it
    std::string afterText;   // this word and every word before it are dropped
    std::string beforeText;  // the joining stops before this word
};

AddressSearch AddressSearchFromSettings(const CEmailSettingsDlg& settings);

// Orders the table ascending by v; entries of equal v keep the order in which they were
// collected.
void OrderWordsByV(WordTable& table);

// Blanks (empty text, h and v 0) an entry that repeats the entry before it at the same place
// or one unit off in one coordinate; answers whether any entry was blanked.
bool BlankRepeatedWords(WordTable& table);

// The joined line of the last address word in table order, or empty when there is none. The
// thread's pending window messages are dispatched before every entry.
std::string SearchAddress(const WordTable& table, const AddressSearch& search);

// Orders the collected table, blanks repeated words, orders again when any was blanked, and
// searches it.
std::string AddressFromWords(WordTable& table, const AddressSearch& search);

// The address found on the pages of the output file at `path`: empty when none is found or
// the file cannot be read (after the host's alert), "-1" when it holds more words than
// g_addressWords takes. Sets CurrentAVDoc, CurrentPDDoc and g_nPages to the file's; closes its
// view again.
CString FindRecipientAddress(const char* path);

// The word callback that fills g_addressWords.
ASBool CollectAddressWord(PDWordFinder finder, PDWord word, ASInt32 page, void* clientData);
