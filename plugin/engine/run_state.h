// The run state: the process-wide variables through which the page scan, the word matcher, the
// name capture, the naming, the bookmark split, the page extraction, the reports and the e-mail
// phase share one run. The word callback the host calls carries no context, so the state is
// file-level, lives as long as the plug-in is loaded and starts at zero.
//
// Each operation that starts a piece of work resets its own share through one of the Reset*
// functions below; the Parts of the engine rely on the values those leave. One thread only.
#pragma once

#include <cstdio>
#include <ctime>

#include "acro/as_types.h"

class CMainDlg;
class CStatusDlg;

using Flag = short;  // a 16-bit flag holding 0 or 1

// ---- run control ----
extern std::time_t g_runStart;        // the moment Process was pressed
extern unsigned char g_automation;    // automation mode: no questions, source view closed after
extern Flag g_bShow;                  // show pass: highlight matches, extract nothing
extern Flag g_bPositions;             // positions pass: write the words of the page in view
extern Flag g_bStop;                  // stop the scan and any word collection of the page
extern int lAquireType;               // PageExtractMode of the run
extern CMainDlg* g_pScanDlg;          // the dialog whose parameters the running scan uses
extern CStatusDlg* g_pStatusDlg;      // the processing status window, or null (status_dlg.cpp)

// ---- pages and ranges (0-based) ----
extern int lStartPage;                // first page of the open range; -1 = none
extern int lEndPage;                  // last page of the range to extract; -1 = none
extern int g_nPages;                  // page count of the document being read
extern int g_uniqueStart;             // first start page of a run of equal names
extern char g_szLastOutFile[1024];    // the output file the last range was saved to
extern int g_lastOutEndPage;          // the last page of that range
extern Flag fromMatchUntil;
extern Flag g_bUntilPos;
extern Flag bMatch;            // the previous word completed the find text
extern Flag bFileMatch;        // the previous word completed the filename text
extern Flag g_bFindSeen;       // the scan has met a find: a filename text counts from it
extern int g_nRunOffsetFirst;  // the run copy of OFFSETFIRST, taken when a scan begins
extern int STRIPEND;           // characters dropped from the end of a name text

// ---- name texts (found_texts.h keeps the texts that these buffers cut whole beside them) ----
extern char g_szBuf[256];
extern char g_szLastBuf2[256];
extern char g_szHVMatch[256];
extern char szOutFilenameLine[1024];
extern char g_szFilenameMode[256];
extern Flag g_bTakeLine;
extern Flag g_bNextPageLine;
extern int g_lineV;
extern Flag g_bFirstWord;
extern int g_nLineWords;
extern Flag g_bNameTaken;
extern char g_szPrefix[256];
extern char g_szPostfix[256];
extern char g_szOutPath[1024];

// ---- word windows of the matcher ----
inline constexpr int kWordWindowPlaces = 20;
inline constexpr int kWordWindowWordSize = 50;
extern int lExtractOnCharsNumWords;
extern int lExtractUntilCharsNumWords;
extern int lExtractFilenameNumWords;
extern char g_findWin[kWordWindowPlaces][kWordWindowWordSize];
extern char g_untilWin[kWordWindowPlaces][kWordWindowWordSize];
extern char g_fileWin[kWordWindowPlaces][kWordWindowWordSize];
extern char multiBuf[1024];
extern char multiEndBuf[1024];
extern char multiFilenameBuf[1024];
extern char wdbuf[256];

// ---- counters ----
extern int g_nOutputFiles;
extern int g_nExtracts;
extern int g_nExtractsSinceReopen;
extern int g_nSequence;
extern int g_nHighlights;
extern int g_nWrittenRep;
extern int g_nWrittenCsv;
extern int g_nEmailRecords;

// ---- files, documents and host flags ----
extern std::FILE* rep;
extern std::FILE* g_csv;
extern char g_szReportTxt[256];
extern char g_szReportCsv[256];
extern std::FILE* g_positionsFile;
extern PDDoc CurrentPDDoc;
extern AVDoc CurrentAVDoc;
extern unsigned char g_docOpened;
extern unsigned char g_fileReady;

// ---- the resets, each at the moment its operation starts ----

// The main dialog opens, before the default parameter file is loaded. The dialog's own
// members (m_pEmailStatus) are the dialog's to reset.
void ResetRunStateForDialogOpen();
// Process is pressed, before the run: the start time and the word counts of the texts.
void ResetRunStateForProcess(const CMainDlg& dlg);
// A show pass begins.
void ResetRunStateForShow(const CMainDlg& dlg);
// A positions pass begins, with its newly created word-positions file.
void ResetRunStateForPositionsPass(std::FILE* positionsFile);
// First thing of every run.
void ResetRunStateForProcessFile();
// A scan begins on a document.
void ResetRunStateForScan(CMainDlg* dlg, AVDoc view, PDDoc doc, int pageCount);
