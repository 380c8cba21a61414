// Name text capture: besides the word after a find, a range can be named from the word after
// the filename text (EXTRACTFILENAME), from the rest of the line that begins with it or with the
// word after a find, and in one filename mode from the first line of the next page too. The word
// matcher runs the steps A to E for every word; the page scan runs the page change before every
// page. The word after the filename text goes into g_szBuf, the line into szOutFilenameLine.
#pragma once

#include <string_view>

class CMainDlg;

// What the capture steps know of the current word: its text as the matcher tests it (what the
// word buffer holds) and whole, as names take it.
struct CapturedWord {
    const char* text;
    std::string_view whole;
    int h;
    int v;
};

// Step A: after a find, in the rest-of-line mode, the line of the word after the find is taken.
void CaptureLineAfterFind(const CapturedWord& word);
// Steps B, C and D: the word after the filename text, the line being taken, the first line of the
// next page.
void CaptureName(const CMainDlg& dlg, const CapturedWord& word);
// Step E: does this word complete the filename text? Sets bFileMatch. A filename text counts
// from the scan's first find on, that find's own word included (`wordIsFind`): one that stands
// before it names nothing.
void TestFilenameText(const CMainDlg& dlg, const CapturedWord& word, bool wordIsFind);
// The page change before every page; also reads which coordinate makes a line on this page
// (h on pages rotated by 90 or 270 degrees in the view, else v).
void CaptureNewPage();

// Appends a word to a captured line by the joining rule of ADDBWORDS (`joiner`). The line's
// found text takes the word whole; the buffer holds what fits of the line.
void AppendToLine(char (&line)[1024], std::string_view word, const char* joiner);
