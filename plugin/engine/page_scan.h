// The page scan: the page loop of every split run, show pass and positions pass. It reads the
// pages of the document in view from STARTFROMPAGE to TOPAGE, has the host's word finder hand
// every word to the word matcher, closes the range still open after the last page, writes the
// reports' count lines and ends a show pass with its message. In the bookmark modes the bookmark
// split does the run instead.
//
// Also the word-positions file "page_positions.txt": its header (written by the positions
// command) and its word lines (written by the matcher).
#pragma once

#include <cstdio>

#include "acro/as_types.h"

class CMainDlg;

void ScanDocument(CMainDlg& dlg);

// The host's word callback of the scan: MatchWord with the scan's dialog (g_pScanDlg).
ASBool WordCallbackThunk(PDWordFinder finder, PDWord word, ASInt32 page, void* clientData);

// Lines 1 to 6 of the word-positions file.
void WritePositionsFileHeader(std::FILE* file, const char* positionsPath, const char* sourceFilename);
