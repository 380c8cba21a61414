#include "engine/page_extraction.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "acro/host_calls.h"
#include "afx/message_pump.h"
#include "dialogs/main_dlg.h"
#include "engine/file_waits.h"
#include "engine/found_texts.h"
#include "engine/host_alerts.h"
#include "engine/modes.h"
#include "engine/output_naming.h"
#include "engine/reports.h"
#include "engine/run_state.h"
#include "engine/text_util.h"
#include "engine/viewer_helpers.h"
#include "mail/email_settings_dlg.h"
#include "win/file_system.h"
#include "win/interrupted_files.h"
#include "win/memory_status.h"
#include "win/path_lock.h"

ReopenLimits g_reopenLimits;

namespace {

bool IsRestOfLineMode() {
    return std::strcmp(g_szFilenameMode, kFilenameModeNames[e_name_rest_of_line]) == 0 ||
           std::strcmp(g_szFilenameMode, kFilenameModeNames[e_name_rest_of_line_next_page]) == 0;
}

// In these unique cases the report lines of a merged range replace those of the earlier range.
bool RepeatsPreviousName() {
    const bool unique = lAquireType == e_from_to_nextu_position ||
                        (lAquireType == e_from_to_nextu && IsRestOfLineMode());
    return unique && NameRepeatsLastRange();
}

// The page count asked of the host's copy. A range that removing its first pages leaves empty
// asks for 0 pages, which the host refuses like any bad copy: a negative count could be the
// host's "all pages" (-3).
ASInt32 CopyCount(long long first, long long end) {
    const long long count = end - first + 1;
    return count > 0 ? static_cast<ASInt32>(count) : 0;
}

// The 0-based pages that a copy from `first` to `end` takes from a source of `pages` pages: the
// host copies only the pages the source has. These are the pages the report and the e-mail
// record show.
struct CopiedPages {
    int first;
    int last;
};
CopiedPages PagesCopied(int first, int end, int pages) {
    return {std::max(first, 0), std::min(end, pages - 1)};
}

// The first page to copy. A merged range of the unique modes that is appended to the file its
// earlier range went into finds the earlier pages there already: only the pages after them are
// added, so the file keeps what it held before the run and holds each page once.
int FirstPageToCopy(const char* outFile, int first, bool appending) {
    const bool unique = lAquireType == e_from_to_nextu || lAquireType == e_from_to_nextu_position;
    const bool extendsEarlierOutput =
        appending && unique && NameRepeatsLastRange() && std::strcmp(outFile, g_szLastOutFile) == 0;
    return extendsEarlierOutput ? std::max(first, g_lastOutEndPage + 1) : first;
}

// The range's first page: its start moved by OFFSETFIRST, computed wide and held where the page
// number for people (first + 1) and the page count of the copy still fit an int. An offset near
// the ends of the int range thus copies what a smaller one would: nothing when the first page
// passes the range's end, the pages up to `end` when it goes below the document's first page.
int FirstPageOfRange(int start, int end) {
    const long long lowest = static_cast<long long>(end) - INT_MAX + 1;
    const long long first = static_cast<long long>(start) + g_nRunOffsetFirst;
    return static_cast<int>(std::clamp<long long>(first, lowest, INT_MAX - 1));
}

PDInsertFlags InsertFlags(int keepBookmarks) { return keepBookmarks ? PDInsertBookmarks : 0; }

// Copies every page of the existing output file into `newDoc`. False, after the alert
// "Can't open file: ", when the file cannot be opened or read: the caller then leaves it alone.
bool TakeExistingPages(PDDoc newDoc, const char* outFile, int keepBookmarks) {
    ASFileSys fileSys = ASGetDefaultFileSys();
    bool taken = false;
    DURING
    ASPathName path =
        ASFileSysCreatePathName(fileSys, ASAtomFromString("Cstring"), outFile, nullptr);
    AVDoc view = AVDocOpenFromFile(path, fileSys, nullptr);
    ASFileSysReleasePath(fileSys, path);
    if (view) {
        DURING
        PDDocInsertPages(newDoc, PDBeforeFirstPage, AVDocGetPDDoc(view), 0, PDAllPages,
                         InsertFlags(keepBookmarks), nullptr, nullptr, nullptr, nullptr);
        taken = true;
        HANDLER
        END_HANDLER
        AVDocClose(view, false);
    }
    HANDLER
    taken = false;
    END_HANDLER
    if (!taken) AVAlertNote((std::string("Can't open file: ") + outFile).c_str());
    return taken;
}

}  // namespace

bool NameRepeatsLastRange() {
    const std::string_view last = FoundText(g_szLastBuf2);
    return g_nExtracts > 0 && (FoundText(g_szBuf) == last || FoundText(szOutFilenameLine) == last);
}

short CMainDlg::ExtractPages(char* outFile, int start, int end) {
    const int first = FirstPageOfRange(start, end);
    const std::string tokenFolder = TokenFolderOfLastPath();  // the folder the path was formed with
    g_bNameTaken = 0;
    g_bFirstWord = 1;
    if (!(CurrentAVDoc = AVAppGetActiveDoc())) return -1;
    if (!(CurrentPDDoc = AVDocGetPDDoc(CurrentAVDoc))) return -2;
    short result = 1;

    const CopiedPages copied = PagesCopied(first, end, PDDocGetNumPages(CurrentPDDoc));
    // A range that the naming found no path for is skipped with the reason; the run goes on.
    const bool named = outFile[0] != '\0';
    if (!named) {
        char message[1536];
        std::snprintf(message, sizeof message,
                      "Abort!! Can't name the output file of pages %d to %d: %s", copied.first + 1,
                      copied.last + 1, NamingProblemOfLastPath().c_str());
        AVAlertNote(message);
    }
    // The folder that the path's text names is made first: the append lock's file lies in it.
    // A range without pages to copy makes none (its file, if any, is in an existing folder).
    if (named && copied.first <= copied.last && !tokenFolder.empty())
        CreateDirectoryA(tokenFolder.c_str(), nullptr);
    win::PathLock appendLock;  // held from the existence test to the save's rename
    if (named && ALWAYSAPPEND == 1) LockOutputForAppending(outFile, appendLock);
    const bool appending = named && ALWAYSAPPEND == 1 && FileExists(outFile);
    const int copyFrom = FirstPageToCopy(outFile, first, appending);
    const bool nothingNew = copyFrom > first && copyFrom > end;  // the file holds the whole range
    PDDoc newDoc = PDDocCreate();
    bool written = named && (!appending || TakeExistingPages(newDoc, outFile, m_bookmarks));

    if (written) {
        DURING
        UpdateProgress(this, FILENAME, first + 1, end + 1);
        DURING
        if (!nothingNew)
            PDDocInsertPages(newDoc, appending ? PDLastPage : PDBeforeFirstPage, CurrentPDDoc,
                             copyFrom, CopyCount(copyFrom, end), InsertFlags(m_bookmarks), nullptr,
                             nullptr, nullptr, nullptr);
        HANDLER
        AlertHostError("Extract Pages Abort!! Error message: %s", ERRORCODE);
        END_HANDLER
        HANDLER
        const ASErrorCode code = ERRORCODE;
        AlertHostError("Abort!! Extract Error message: %s, file: '%s'", code, outFile);
        PDDocClose(newDoc);
        ASRaise(code);
        END_HANDLER
        // A range that removing its first pages left empty, or that lies wholly past the source's
        // last page, gives a document without pages (unless it is appended to pages): saving it
        // would replace an earlier output with nothing.
        written = copied.first <= copied.last || PDDocGetNumPages(newDoc) > 0;
    }
    // From the rename that puts the file in place, a signal that would end the process waits
    // until the file's report lines are written: a saved file always has its lines. The wait for
    // the file before the save, and the writing, stay open to it.
    std::optional<win::interrupted::EndingSignalsHeldFromRename> fileAndLines;
    if (written) {
        fileAndLines.emplace(outFile);
        DURING
        SavePDDoc(newDoc, outFile, &*fileAndLines);
        HANDLER
        const ASErrorCode code = ERRORCODE;
        PDDocClose(newDoc);
        ASRaise(code);
        END_HANDLER
        appendLock.Unlock();
        WaitForFileRead(outFile);
        RecordSavedOutput(outFile);
        CopyToBuffer(g_szLastOutFile, outFile);
        g_lastOutEndPage = end;
    } else {
        PDDocClose(newDoc);
        ForgetLastReportLines();
    }

    // In the rest-of-line modes the path is formed again from the captured line, for what that
    // does to the line and the capture; the report and the record keep naming the saved file.
    const std::string savedPath = outFile;
    if (IsRestOfLineMode()) AquireFilename(szOutFilenameLine);
    if (szOutFilenameLine[0] != '\0') CopyFoundText(g_szBuf, szOutFilenameLine);

    if (written) {
        const bool repeated = RepeatsPreviousName();
        if (repeated) {
            if (g_nOutputFiles > 0) --g_nOutputFiles;
            if (g_nExtractsSinceReopen > 0) --g_nExtractsSinceReopen;
        }
        WriteReportLines(copied.first + 1, copied.last + 1, g_szBuf, savedPath.c_str(), repeated);
        fileAndLines.reset();
        ShowFailedReportWrites();
        if (g_emailSettings.EMAILENABLE == 1) {
            if (EmailListRecord* record = FindEmailRecord(m_emailList, savedPath.c_str()))
                record->endPage = copied.last + 1;
            else
                AddEmailRecord(m_emailList, copied.first + 1, copied.last + 1, g_szBuf,
                               savedPath.c_str());
        }
    }
    if (IsRestOfLineMode()) CopyFoundText(g_szBuf, szOutFilenameLine);

    if (written) {
        ++g_nOutputFiles;
        ++g_nExtracts;
        ++g_nExtractsSinceReopen;
        if (g_nExtractsSinceReopen > g_reopenLimits.afterExtractions &&
            g_nPages > g_reopenLimits.minimumPages) {
            MEMORYSTATUS memory;
            GlobalMemoryStatus(&memory);
            if (memory.dwAvailPhys < g_reopenLimits.lowMemoryBytes) {
                CloseCurrentAVDoc();
                PDDocClose(CurrentPDDoc);
                Sleep(500);
                g_docOpened = 0;
                OpenAVDoc(FILENAME);
                for (int polls = 0; !g_docOpened && polls < 400; ++polls) Sleep(50);
                Sleep(5000);
                if (!(CurrentAVDoc = AVAppGetActiveDoc())) {
                    AVAlertNote("Error opening active doc");
                    return 0;
                }
                if (!(CurrentPDDoc = AVDocGetPDDoc(CurrentAVDoc))) {
                    AVAlertNote("Error opening PDDoc");
                    return 0;
                }
                g_nExtractsSinceReopen = 1;
            }
        }
    }
    std::memset(szOutFilenameLine, 0, sizeof szOutFilenameLine);
    outFile[0] = '\0';
    DoMsgs();
    return result;
}
