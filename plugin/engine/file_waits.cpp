#include "engine/file_waits.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "acro/host_calls.h"
#include "afx/cfile.h"
#include "afx/message_pump.h"
#include "dialogs/main_dlg.h"
#include "dialogs/status_dlg.h"
#include "engine/host_alerts.h"
#include "engine/run_state.h"
#include "engine/text_util.h"
#include "engine/viewer_helpers.h"
#include "win/file_system.h"
#include "win/interrupted_files.h"
#include "win/path_lock.h"
#include "win/path_parts.h"
#include "win/write_access.h"

namespace {

constexpr const char* kLargeFileNote =
    "Please note that large source pdf's greater than 10,000 pages will take longer to split than "
    "smaller batches of pdf's. e.g. 2 x 5000";

// How one wait tries its file: answers whether it opened; fills the cause when not.
using FileProbe = std::function<bool(const char* path, CFileException& error)>;

bool OpenForReading(const char* path, CFileException& error) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone, &error)) return false;
    file.Close();
    return true;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An existing target is opened for writing without being created or emptied, so a lock on it
// still shows as a sharing violation and its content survives a save that fails later; a new
// target only needs a folder that accepts a new file.
bool OpenForWriting(const char* path, CFileException& error) {
    struct stat st {};
    if (stat(path, &st) == 0) {
        CFile file;
        if (!file.Open(path, CFile::modeWrite | CFile::shareDenyNone, &error)) return false;
        file.Close();
        return true;
    }
    const std::string folder = win::paths::FolderOf(path);
    const bool folderExists = IsFolder(folder);
    if (folderExists && HasDirectoryWriteAccess(folder.c_str())) return true;
    error.m_cause = folderExists ? CFileException::accessDenied : CFileException::badPath;
    error.m_lOsError = folderExists ? EACCES : ENOENT;
    error.m_strFileName = path;
    return false;
}

bool CanClearByWaiting(int cause) {
    return cause != CFileException::badPath && cause != CFileException::accessDenied;
}

// The note line holds 255 bytes: a long path is shortened in its middle, so that the cause
// that follows it stays readable.
std::string WaitingNote(const char* waitingText, const char* path, int cause) {
    constexpr std::size_t kNoteBytes = 255;
    const std::string code = std::to_string(cause);
    const std::size_t rest = std::strlen(waitingText) - 4 + code.size();  // less the two "%s"
    const std::string shown = ShortenInTheMiddle(path, kNoteBytes > rest ? kNoteBytes - rest : 0);
    char text[1536];
    std::snprintf(text, sizeof text, waitingText, shown.c_str(), code.c_str());
    return text;
}

void ShowNote(const std::string& note) {
    if (!g_pStatusDlg) return;
    char text[256];
    CopyToBuffer(text, note);
    g_pStatusDlg->m_note = text;
    g_pStatusDlg->UpdateData(FALSE);
    DoMsgs();
}

// Polls until the file passes `probe`, the file-ready flag is set from outside, the cause
// cannot clear, the time limit passes, or an ending signal waits for a hold around the wait
// (the read wait after a save: the range's report lines are then written at once). Answers the
// cause of the last failed try (0 when the wait ended by success or from outside).
int WaitForFile(const char* path, const FileProbe& probe, const char* waitingText) {
    g_fileReady = 0;
    const auto start = std::chrono::steady_clock::now();
    int cause = 0;
    while (!g_fileReady && !win::interrupted::EndingSignalWaits()) {
        CFileException error;
        std::string note;
        try {
            if (probe(path, error)) {
                g_fileReady = 1;
                cause = 0;
                note = kLargeFileNote;
            } else {
                cause = error.m_cause;
                note = WaitingNote(waitingText, path, cause);
            }
            ShowNote(note);
        } catch (CException* failure) {  // a failure while closing: the pass goes on
            failure->Delete();
        }
        Sleep(50);
        DoMsgs();
        const auto waited = std::chrono::steady_clock::now() - start;
        if (!g_fileReady && (!CanClearByWaiting(cause) ||
                             waited >= std::chrono::milliseconds(FileWaitLimitMilliseconds())))
            break;
    }
    return g_fileReady ? 0 : cause;
}

// Why the folder of `path` cannot take the file: the nearest part of the path that exists is a
// file, or the folder does not exist.
std::string BadPathText(const std::string& path) {
    for (std::filesystem::path folder = std::filesystem::path(path).parent_path();
         folder.has_relative_path(); folder = folder.parent_path()) {
        std::error_code error;
        const auto status = std::filesystem::status(folder, error);
        if (!std::filesystem::exists(status)) continue;
        if (!std::filesystem::is_directory(status))
            return "'" + folder.string() + "' is a file, not a folder";
        break;
    }
    return "its folder does not exist";
}

std::string CauseText(int cause, const std::string& path) {
    switch (cause) {
        case CFileException::badPath:
            return BadPathText(path);
        case CFileException::fileNotFound:
            return "the file was not found";
        case CFileException::accessDenied:
            return IsFolder(path) ? "a folder has that name" : "access is denied";
        case CFileException::sharingViolation:
            return "the file is in use by another program";
        default:
            return "the file cannot be opened (cause " + std::to_string(cause) + ")";
    }
}

int g_lastWriteWaitCause = 0;

constexpr const char* kWriteWaitingText =
    "Waiting for file system to write to file: %s, file in use! %s";

// The host error "cannot write PATH: REASON", the path shortened in its middle so that the
// reason fits the 255 bytes an error text is read into.
ASErrorCode CannotWriteError(const char* path, const std::string& reason) {
    constexpr std::size_t kErrorBytes = 254;
    const std::string head = "cannot write ";
    const std::size_t rest = head.size() + 2 + reason.size();
    const std::string text = head +
                             ShortenInTheMiddle(path, kErrorBytes > rest ? kErrorBytes - rest : 0) +
                             ": " + reason;
    return ASRegisterErrorString(text.c_str());
}

}  // namespace

bool FileExists(const char* path) {
    if (!path || IsFolder(path)) return false;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

int FileWaitLimitMilliseconds() {
    if (const char* seconds = std::getenv("QB_FILE_WAIT_SECONDS")) {
        const double value = std::atof(seconds);
        if (value > 0) return static_cast<int>(value * 1000);
    }
    return 30000;
}

void CMainDlg::WaitForFileRead(const char* path) {
    WaitForFile(path, OpenForReading, "Waiting for file system to open file: %s, file in use! %s");
}

void CMainDlg::WaitForFileWrite(const char* path) {
    g_lastWriteWaitCause = WaitForFile(path, OpenForWriting, kWriteWaitingText);
}

void LockOutputForAppending(const char* path, win::PathLock& lock) {
    // No lock file can be made where no file can be written: the save's own wait then says why.
    const auto probe = [&lock](const char* target, CFileException& error) {
        int osError = 0;
        if (lock.TryLock(target, osError) != win::PathLock::Outcome::Busy) return true;
        error.m_cause = CFileException::sharingViolation;
        return false;
    };
    const int cause = WaitForFile(path, probe, kWriteWaitingText);
    if (cause == 0) return;
    const ASErrorCode error = CannotWriteError(path, CauseText(cause, path));
    AlertHostError("Abort!! Save Error message: %s, file: '%s'", error, path);
    ASRaise(error);
}

int CMainDlg::SavePDDoc(PDDoc doc, const char* path,
                        win::interrupted::EndingSignalsHeldFromRename* fileHold) {
    // An existing output is not deleted first: the host's save replaces it whole, so a save that
    // fails leaves the old file as it was.
    ASFileSys fileSys = ASGetDefaultFileSys();
    ASPathName pathName = nullptr;
    ASErrorCode failed = 0;
    DURING
    pathName = ASFileSysCreatePathName(fileSys, ASAtomFromString("Cstring"), path, nullptr);
    WaitForFileWrite(path);
    if (g_lastWriteWaitCause != 0)
        ASRaise(CannotWriteError(path, CauseText(g_lastWriteWaitCause, path)));
    PDDocSave(doc, PDSaveFull, pathName, fileSys, nullptr, nullptr);
    PDDocClose(doc);
    HANDLER
    failed = ERRORCODE;
    // A failed save gets no report lines: a signal need not wait, least of all for a person.
    if (fileHold) fileHold->Release();
    AlertHostError("Abort!! Save Error message: %s, file: '%s'", failed, path);
    END_HANDLER
    if (pathName) ASFileSysReleasePath(fileSys, pathName);
    if (failed) ASRaise(failed);
    return 1;
}
