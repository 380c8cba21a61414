/*
 * Defines the run's shared globals and the resets that clear each operation's share of them.
 * ResetRunStateForDialogOpen clears most of the state once. ResetRunStateForProcess and
 * ResetRunStateForShow take word counts from the dialog's texts. ResetRunStateForProcessFile
 * clears a run's ranges, counters and name buffers, and ResetRunStateForScan empties the matcher
 * windows and binds the scan to its document and dialog. Where two resets touch the same value,
 * the later call decides it; the output counters, for example, are zeroed per run and again per
 * scan.
 */
#include "engine/run_state.h"

#include <cstring>

#include "dialogs/main_dlg.h"
#include "dialogs/word_count.h"
#include "engine/found_texts.h"
#include "engine/modes.h"
#include "engine/output_naming.h"
#include "engine/word_table.h"

std::time_t g_runStart = 0;
unsigned char g_automation = 0;
Flag g_bShow = 0;
Flag g_bPositions = 0;
Flag g_bStop = 0;
int lAquireType = 0;
CMainDlg* g_pScanDlg = nullptr;

int lStartPage = 0;
int lEndPage = 0;
int g_nPages = 0;
int g_uniqueStart = 0;
char g_szLastOutFile[1024];
// -1 means no range has been saved yet; a real end page is 0 or more.
int g_lastOutEndPage = -1;
Flag fromMatchUntil = 0;
Flag g_bUntilPos = 0;
Flag bMatch = 0;
Flag bFileMatch = 0;
Flag g_bFindSeen = 0;
int g_nRunOffsetFirst = 0;
int STRIPEND = 0;

// These buffers start as empty strings through static zero-initialisation, and the resets clear
// them again for each run.
char g_szBuf[256];
char g_szLastBuf2[256];
char g_szHVMatch[256];
char szOutFilenameLine[1024];
char g_szFilenameMode[256];
Flag g_bTakeLine = 0;
Flag g_bNextPageLine = 0;
int g_lineV = 0;
Flag g_bFirstWord = 0;
int g_nLineWords = 0;
Flag g_bNameTaken = 0;
char g_szPrefix[256];
char g_szPostfix[256];
char g_szOutPath[1024];

int lExtractOnCharsNumWords = 0;
int lExtractUntilCharsNumWords = 0;
int lExtractFilenameNumWords = 0;
char g_findWin[kWordWindowPlaces][kWordWindowWordSize];
char g_untilWin[kWordWindowPlaces][kWordWindowWordSize];
char g_fileWin[kWordWindowPlaces][kWordWindowWordSize];
char multiBuf[1024];
char multiEndBuf[1024];
char multiFilenameBuf[1024];
char wdbuf[256];

int g_nOutputFiles = 0;
int g_nExtracts = 0;
int g_nExtractsSinceReopen = 0;
int g_nSequence = 0;
int g_nHighlights = 0;
int g_nWrittenRep = 0;
int g_nWrittenCsv = 0;
int g_nEmailRecords = 0;

std::FILE* rep = nullptr;
std::FILE* g_csv = nullptr;
char g_szReportTxt[256];
char g_szReportCsv[256];
std::FILE* g_positionsFile = nullptr;
PDDoc CurrentPDDoc = nullptr;
AVDoc CurrentAVDoc = nullptr;
unsigned char g_docOpened = 0;
unsigned char g_fileReady = 0;

namespace {

void SetWordCounts(const CMainDlg& dlg) {
    lExtractOnCharsNumWords = CountWords(dlg.FINDSTRING);
    lExtractUntilCharsNumWords = CountWords(dlg.EXTRACTUNTIL);
}

}  // namespace

void ResetRunStateForDialogOpen() {
    g_automation = 0;
    STRIPEND = 0;
    g_nRunOffsetFirst = 0;
    lStartPage = lEndPage = -1;
    g_nOutputFiles = g_nExtracts = g_nExtractsSinceReopen = 0;
    lAquireType = 0;
    g_nSequence = 0;
    lExtractOnCharsNumWords = lExtractUntilCharsNumWords = lExtractFilenameNumWords = 0;
    g_nPages = g_uniqueStart = 0;
    g_nWrittenRep = g_nWrittenCsv = 0;
    g_nEmailRecords = g_nHighlights = 0;
    g_nLineWords = g_lineV = 0;
    g_docOpened = g_fileReady = 0;
    bFileMatch = bMatch = g_bShow = g_bStop = g_bNameTaken = 0;
    fromMatchUntil = g_bUntilPos = g_bPositions = g_bTakeLine = g_bNextPageLine = 0;
    // g_bFirstWord is the only flag this reset sets to 1; every other flag it sets starts at 0.
    g_bFirstWord = 1;
    // The pointer is set to null so that ProcessFile creates a status window on its next run.
    g_pStatusDlg = nullptr;
    g_positionWords.Clear();
    g_addressWords.Clear();
    ForgetSavedOutputs();
    ForgetFoundTexts();
}

void ResetRunStateForProcess(const CMainDlg& dlg) {
    g_runStart = std::time(nullptr);
    g_nSequence = g_nEmailRecords = 0;
    g_bPositions = g_bNameTaken = g_bShow = fromMatchUntil = g_bUntilPos = 0;
    // The counts follow the texts as they stand when Process is pressed.
    SetWordCounts(dlg);
    lExtractFilenameNumWords = CountWords(dlg.EXTRACTFILENAME);
}

void ResetRunStateForShow(const CMainDlg& dlg) {
    g_bShow = 1;
    g_nHighlights = 0;
    g_bPositions = g_bNameTaken = fromMatchUntil = g_bUntilPos = 0;
    SetWordCounts(dlg);
    // The show pass fixes its extract mode here, as ProcessFile does for a split run once the
    // report paths are formed.
    lAquireType = GetAquireType(dlg);
}

void ResetRunStateForPositionsPass(std::FILE* positionsFile) {
    g_positionsFile = positionsFile;
    g_bPositions = 1;
    // A positions pass is never a show pass, so g_bShow is cleared when the flag is set.
    g_bShow = 0;
}

void ResetRunStateForProcessFile() {
    lStartPage = lEndPage = -1;
    g_nOutputFiles = g_nExtracts = 0;
    lAquireType = 0;
    g_nSequence = g_nLineWords = g_lineV = g_uniqueStart = 0;
    g_nWrittenRep = g_nWrittenCsv = 0;
    bMatch = bFileMatch = g_bTakeLine = g_bNameTaken = 0;
    std::memset(szOutFilenameLine, 0, sizeof szOutFilenameLine);
    std::memset(g_szBuf, 0, 255);
    std::memset(g_szHVMatch, 0, 255);
    std::memset(g_szLastBuf2, 0, 255);
    g_szLastOutFile[0] = '\0';
    g_lastOutEndPage = -1;
    // The new run starts with none of the previous run's saved outputs or found texts.
    ForgetSavedOutputs();
    ForgetFoundTexts();
}

void ResetRunStateForScan(CMainDlg* dlg, AVDoc view, PDDoc doc, int pageCount) {
    // All three windows start empty, so that no text completes with the last words of the
    // previous scan's document.
    std::memset(g_findWin, 0, sizeof g_findWin);
    std::memset(g_untilWin, 0, sizeof g_untilWin);
    std::memset(g_fileWin, 0, sizeof g_fileWin);
    g_bStop = g_bFindSeen = 0;
    lStartPage = lEndPage = -1;
    CurrentAVDoc = view;
    CurrentPDDoc = doc;
    g_pScanDlg = dlg;
    g_nPages = pageCount;
    // The output counters restart at each scan as well, after ProcessFile's own reset, so
    // ProcessFile reads the counts of the scan just done.
    g_nOutputFiles = g_nExtracts = g_nExtractsSinceReopen = 0;
    // With a null dialog the offset is 0; otherwise OFFSETFIRST is copied once, so changes to it
    // during the scan do not reach this scan.
    g_nRunOffsetFirst = dlg ? dlg->OFFSETFIRST : 0;
}
