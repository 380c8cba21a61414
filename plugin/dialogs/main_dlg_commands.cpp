// The commands of the main dialog's buttons and check boxes. While a run is in progress the
// dialog's command gate (CMainDlg::OnCmdMsg) lets none of them but Help through.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "acro/host_calls.h"
#include "afx/afx_message_box.h"
#include "afx/file_dialog.h"
#include "dialogs/main_dlg.h"
#include "dialogs/path_dialog.h"
#include "dialogs/report_options_dlg.h"
#include "engine/file_waits.h"
#include "engine/folders.h"
#include "engine/host_alerts.h"
#include "engine/modes.h"
#include "engine/output_naming.h"
#include "engine/page_scan.h"
#include "engine/parameter_file.h"
#include "engine/run_driver.h"
#include "engine/run_state.h"
#include "engine/text_util.h"
#include "engine/viewer_helpers.h"
#include "engine/word_matcher.h"
#include "mail/email_settings_dlg.h"
#include "shell/install_paths.h"
#include "shell/run_guard.h"
#include "win/file_system.h"
#include "win/path_style.h"
#include "win/shell_execute.h"
#include "win/user_folders.h"

namespace {

constexpr DWORD kFileDialogFlags =
    OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_LONGNAMES;

enum class FileDialog { Source, LoadSetup, SaveSetup };

// The path chosen in one of the dialog's file dialogs, or empty. The save dialog does not ask
// for an existing file: that would make it impossible to save a new parameter file.
CString ChooseFile(FileDialog which) {
    static constexpr char kPdfFilter[] = "*.pdf\0*.pdf\0All Files *.*\0*.*\0";
    static constexpr char kSetupFilter[] = "*.qbrk\0*.qbrk\0All Files *.*\0*.*\0";
    char file[256] = {};
    char title[99] = {};
    OPENFILENAMEA ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = which == FileDialog::SaveSetup ? 255 : 256;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.nFilterIndex = 1;
    ofn.Flags = kFileDialogFlags;
    switch (which) {
        case FileDialog::Source:
            ofn.lpstrTitle = "Load PDF file";
            ofn.lpstrFilter = kPdfFilter;
            ofn.lpstrDefExt = "PDF";
            GetOpenFileNameA(&ofn);
            break;
        case FileDialog::LoadSetup:
            ofn.lpstrTitle = "Load qbrk parameters file";
            ofn.lpstrFilter = kSetupFilter;
            ofn.lpstrDefExt = "QBRK";
            GetOpenFileNameA(&ofn);
            break;
        case FileDialog::SaveSetup:
            ofn.lpstrTitle = "Save qbrk parameters file";
            ofn.lpstrFilter = kSetupFilter;
            ofn.lpstrDefExt = "QBRK";
            ofn.Flags &= ~OFN_FILEMUSTEXIST;
            GetSaveFileNameA(&ofn);
            break;
    }
    return CString(file);
}

void ShellOpen(const char* path) { ShellExecuteA(nullptr, "open", path, nullptr, nullptr, SW_SHOW); }

bool HasDocumentInView() {
    AVDoc view = AVAppGetActiveDoc();
    return view && AVDocGetPDDoc(view);
}

// The word texts as the matcher's windows can hold them; false after the message.
bool CheckWordTexts(const CMainDlg& dlg) {
    const std::string problem = CheckMatchTexts(dlg);
    if (problem.empty()) return true;
    AfxMessageBox(problem.c_str(), MB_OK);
    return false;
}

// The user's desktop folder, which "[DESKTOP]" stands for; `exists` tells whether it is there.
// The desktop folder is never created.
std::string DesktopFolder(bool& exists) {
    char desktop[MAX_PATH] = {};
    const bool known = SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_DESKTOP, FALSE);
    const DWORD attributes = known ? GetFileAttributesA(desktop) : INVALID_FILE_ATTRIBUTES;
    exists = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    return desktop;
}

// An output folder on the desktop needs the desktop folder; false after the message naming it.
bool CheckDesktopFolder(const CString& outputDir) {
    if (outputDir.Find("[DESKTOP]") < 0) return true;
    bool exists = false;
    const std::string desktop = DesktopFolder(exists);
    if (exists) return true;
    AfxMessageBox(("The desktop folder for [DESKTOP] does not exist: " + desktop).c_str(), MB_OK);
    return false;
}

// The filename mode and the output folder that the run names its files with; false after the
// message. A mode text that names no mode (typed into the combo box or read from a parameter
// file) would name no file, and an empty output folder would put the files in the root folder.
bool CheckNamingSettings(const CMainDlg& dlg) {
    for (const char* mode : {dlg.EXTRACT.GetString(), static_cast<const char*>(g_szFilenameMode)}) {
        if (FilenameModeOf(mode) < 0) {
            const std::string message =
                std::string("Unknown filename mode '") + mode + "', please choose a filename mode from the list";
            AfxMessageBox(message.c_str(), MB_OK);
            return false;
        }
    }
    if (!dlg.SPLITTOSOURCE && dlg.OUTPUTDIR.IsEmpty()) {
        AfxMessageBox("The output folder is empty (''), please choose a folder to save documents to", MB_OK);
        return false;
    }
    return true;
}

}  // namespace

bool CMainDlg::ApplyDesktopToken() {
    if (OUTPUTDIR.Find("[DESKTOP]") < 0) return false;
    bool exists = false;
    OUTPUTDIR.Replace("[DESKTOP]", DesktopFolder(exists).c_str());
    if (exists) CreateDirectoryA(OUTPUTDIR, nullptr);
    return true;
}

bool CMainDlg::CheckOneWordRule() {
    const bool positionMode = PAGEEXTRACT == kPageExtractModeNames[e_from_to_next_position] ||
                              PAGEEXTRACT == kPageExtractModeNames[e_from_to_nextu_position];
    if (FINDSTRING.Find(' ') < 0 || !positionMode) return true;
    AfxMessageBox("When using h,v position only one word is allowed in search, that word is the position", MB_OK);
    return false;
}

void CMainDlg::OnOK() {
    UpdateData(TRUE);
    if (USECURRENT && !HasDocumentInView()) {
        AfxMessageBox("Please open a document first or set it to use a filename", MB_OK);
        return;
    }
    ResetRunStateForProcess(*this);
    SaveParameters(this, g_szDefaultIni);
    if (!CheckDesktopFolder(OUTPUTDIR)) return;
    ApplyDesktopToken();
    CreateDirectoryA(OUTPUTDIR, nullptr);
    if (!CheckOneWordRule() || !CheckWordTexts(*this)) return;
    if (!USECURRENT && FILENAME.IsEmpty()) {
        AfxMessageBox(
            "No filename specified, click 'Use current open PDF document' if you want to use current open document",
            MB_OK);
        return;
    }
    if (!CheckNamingSettings(*this)) return;
    RunGuard running;
    ProcessFile(this, USECURRENT != 0);
}

void CMainDlg::OnShow() {
    UpdateData(TRUE);
    ResetRunStateForShow(*this);
    if (FILENAME.IsEmpty()) return;
    if (!CheckOneWordRule() || !CheckWordTexts(*this)) return;
    // The pass begins with the opening of its file, whose notification dispatches messages.
    RunGuard running;
    if (!USECURRENT && !OpenAVDoc(FILENAME)) return;
    // The same frame as a run's: an error that the scan's own frames pass on is shown here.
    DURING
        ScanDocument(*this);
    HANDLER
        AlertHostError("Abort!! Error message: %s", ERRORCODE);
    END_HANDLER
}

void CMainDlg::OnViewPagePositions() {
    UpdateData(TRUE);
    if (!AVAppGetActiveDoc()) {
        AfxMessageBox("Please open a file first!", MB_OK);
        return;
    }
    const CString path = GetTempFolder() + "page_positions.txt";
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        AVAlertNote((std::string("file error! can't write to page positions file: ") + path.str()).c_str());
        return;
    }
    WritePositionsFileHeader(file, path, FILENAME);
    ResetRunStateForPositionsPass(file);
    {
        RunGuard running;
        ProcessFile(this, true);
    }
    std::fflush(file);
    std::fclose(file);
    g_positionsFile = nullptr;
    ShellOpen(path);
}

void CMainDlg::OnCancel() {
    SaveParameters(this, g_szDefaultIni);
    m_emailList.FreeRecords();
    m_recordsReleased = true;
    EndDialog(0);
}

void CMainDlg::OnLoadSetup() {
    UpdateData(TRUE);
    const CString chosen = ChooseFile(FileDialog::LoadSetup);
    if (chosen.IsEmpty()) return;
    char path[256] = {};
    CopyToBuffer(path, chosen.str());
    LoadParameters(this, path);
    RefreshAfterLoad();
    UpdateData(FALSE);
}

void CMainDlg::OnSaveSetup() {
    UpdateData(TRUE);
    UpdateData(FALSE);
    const CString chosen = ChooseFile(FileDialog::SaveSetup);
    if (!chosen.IsEmpty()) SaveParameters(this, chosen);
}

void CMainDlg::OnAutomation() {
    g_automation = 1;
    LoadParameters(this, g_szDefaultIni);
    RefreshAfterLoad();
}

void CMainDlg::OnBrowseSource() {
    UpdateData(TRUE);
    const CString chosen = ChooseFile(FileDialog::Source);
    if (chosen.IsEmpty()) return;
    FILENAME = chosen;
    UpdateData(FALSE);
}

void CMainDlg::OnViewSource() {
    UpdateData(TRUE);
    ShellOpen(FILENAME);
}

void CMainDlg::OnBrowseOutputFolder() {
    UpdateData(TRUE);
    const CString initial = OUTPUTDIR;
    CPathDialog picker("Folder to save documents to...", "Please choose your folder to save documents to...",
                       initial, nullptr);
    if (picker.DoModal() != 1) return;
    OUTPUTDIR = FolderPathForStorage(picker.GetFolderPath());
    UpdateData(FALSE);
}

void CMainDlg::OnOpenOutputFolder() {
    UpdateData(TRUE);
    ApplyDesktopToken();
    if (!OUTPUTDIR.IsEmpty()) ShellOpen(OUTPUTDIR);
}

void CMainDlg::OnHelpFile() {
    if (g_szInstallDir.IsEmpty()) return;  // no install folder known: no help file to open
    const CString help = g_szInstallDir + win::paths::Separator() + "Quirebreak.chm";
    ShellOpen(help);
}

void CMainDlg::OnReportOptions() {
    g_reportOptions.DoModal();
}

void CMainDlg::OnEmailOptions() {
    g_emailSettings.DoModal();
}

void CMainDlg::OnUseCurrent() {
    UpdateData(TRUE);
    ApplyUseCurrentRule();
    UpdateData(FALSE);
}

void CMainDlg::OnSplitToSource() {
    UpdateData(TRUE);
    ApplySplitToSourceRule();
    UpdateData(FALSE);
}
