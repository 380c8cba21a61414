/*
 * ProcessFile runs its steps in a fixed order because each step reads global run state that the
 * one before it left. The report paths must be formed before CreateReports opens them. The reports
 * must be closed after the scan, and only then is g_nOutputFiles read for the outcome and the
 * offer.
 */
#include "engine/run_driver.h"

#include <cstdio>

#include "acro/host_calls.h"
#include "afx/win_messages.h"
#include "dialogs/main_dlg.h"
#include "dialogs/report_options_dlg.h"
#include "dialogs/status_dlg.h"
#include "engine/folders.h"
#include "engine/host_alerts.h"
#include "engine/modes.h"
#include "engine/page_scan.h"
#include "engine/reports.h"
#include "engine/run_state.h"
#include "engine/text_util.h"
#include "engine/viewer_helpers.h"
#include "mail/email_phase.h"
#include "mail/email_settings_dlg.h"
#include "win/path_style.h"
#include "win/shell_execute.h"

namespace {

constexpr const char* kNoMatches =
    "Done! and no matches we're found!,\r\nplease note: word searching is case sensitive & must "
    "contain the full "
    "word";

// FILENAME from the file of the document in view; false after the alert when there is none.
bool TakeSourceFromView(CMainDlg& dlg) {
    AVDoc view = AVAppGetActiveDoc();
    if (!view) {
        AVAlertNote("Can't open current file");
        return false;
    }
    PDDoc doc = AVDocGetPDDoc(view);
    if (!doc) {
        AVAlertNote("Can't open the current file");
        return false;
    }
    dlg.FILENAME.Empty();
    // When the document has no file or no path, FILENAME stays empty and ProcessFile stops at its
    // empty-name check without a message.
    if (ASFile file = PDDocGetFile(doc)) {
        ASFileSys fileSys = ASFileGetFileSys(file);
        if (ASPathName path = ASFileAcquirePathName(file)) {
            if (const char* display = ASFileSysDisplayStringFromPath(fileSys, path)) dlg.FILENAME = display;
            ASFileSysReleasePath(ASGetDefaultFileSys(), path);
        }
    }
    // UpdateData(FALSE) pushes the new FILENAME into the dialog's controls.
    dlg.UpdateData(FALSE);
    return true;
}

// The scan, inside a frame of the run's own: an error that no frame of the scan catches (the
// save of its last range) is shown and the run goes on to its closing steps.
void Scan(CMainDlg& dlg, bool useCurrent) {
    DURING
        if (useCurrent || OpenAVDoc(dlg.FILENAME)) ScanDocument(dlg);
    HANDLER
        AlertHostError("Abort!! Error message: %s", ERRORCODE);
    END_HANDLER
}

void OfferTextReport(int outputs) {
    char question[256];
    std::snprintf(question, sizeof question,
                  "Done! - %d PDF file(s) output\r\n\r\nReport files have been generated, do you "
                  "want to view text "
                  "report ?",
                  outputs);
    if (!AVAlertConfirm(question)) return;
    int twinExists = -1;
    const CString twin = GetVirtualStorePath(g_szReportTxt, twinExists);
    // The VirtualStore copy is opened instead of the report path when GetVirtualStorePath reports
    // that it exists (twinExists is 0).
    ShellExecuteA(nullptr, nullptr, twinExists == 0 ? twin.GetString() : g_szReportTxt, nullptr, nullptr,
                  SW_SHOWNORMAL);
}

}  // namespace

CString SourceFolderOf(const CString& filename) {
    const std::string& text = filename.str();
    const bool windows = win::paths::CurrentStyle() == win::paths::PathStyle::Windows;
    // The loop stops before index 0, so a leading separator is never taken. "/a.pdf" finds none
    // and gives "/". In "C:\docs\a.pdf" the last backslash, at 7, gives "C:\docs".
    for (std::size_t i = text.size(); i-- > 1;) {
        const char c = text[i];
        if (c == win::paths::Separator() || (windows && c == ':'))
            return CString(std::string(FitUtf8(text.substr(0, i), 255)));
    }
    return CString(text.substr(0, 1));
}

void ProcessFile(CMainDlg* dlg, bool useCurrent) {
    ResetRunStateForProcessFile();
    dlg->AquireFilename("");
    // The status window is created only when none exists yet.
    if (!g_pStatusDlg) g_pStatusDlg = new CStatusDlg();
    if (useCurrent && !TakeSourceFromView(*dlg)) return;
    if (dlg->FILENAME.IsEmpty()) return;

    const char* tooLong = nullptr;
    // A report path longer than 255 bytes stops the run before any file is created, and tooLong
    // names that path's buffer for the message.
    if (!FormReportPaths(*dlg, &tooLong)) {
        ReportCannotBeCreated(tooLong);
        return;
    }
    lAquireType = GetAquireType(*dlg);
    UpdateProgress(dlg, dlg->FILENAME, 0, 0);
    if (!CreateReports(*dlg)) return;
    if (g_emailSettings.EMAILENABLE) g_nEmailRecords = 0;
    g_nSequence = 0;
    if (dlg->SPLITTOSOURCE) {
        // UpdateData(TRUE) first takes the edits in the other controls into the members, so the
        // UpdateData(FALSE) that shows the new OUTPUTDIR does not throw those edits away.
        dlg->UpdateData(TRUE);
        dlg->OUTPUTDIR = SourceFolderOf(dlg->FILENAME);
        dlg->UpdateData(FALSE);
    }

    Scan(*dlg, useCurrent);
    // The reports are closed even after a host error in the scan, because Scan catches that error.
    CloseReports();

    // A run that extracted pages but counted no output file still counts one, so the outcome and
    // the offer below see at least 1.
    if (g_nOutputFiles == 0 && g_nExtracts > 0) g_nOutputFiles = 1;
    const int outputs = g_nOutputFiles;
    // The no-matches alert ends only an interactive split run; a positions pass or an automation
    // run with no outputs goes on to the closing steps below.
    if (outputs == 0 && !g_bPositions && !g_automation) {
        AVAlertNote(kNoMatches);
        CloseStatusDialog();
        return;
    }
    // The offer is made only when the text report is on, so the path it opens is a written report
    // and not the null device.
    if (g_reportOptions.REPORTOPTIONSTXT && !g_bPositions && !g_automation) OfferTextReport(outputs);
    if (g_automation) CloseCurrentAVDoc();
    CloseStatusDialog();
    if (g_emailSettings.EMAILENABLE && !g_bPositions) RunEmailPhase(dlg);
}
