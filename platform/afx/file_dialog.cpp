/*
 * Runs the open and save file dialogs as a prompt request, then checks and completes the chosen
 * path before writing it into the caller's OPENFILENAMEA. RunFileDialog fills the request from the
 * structure and answers FALSE unless the prompt answers IDOK and AcceptChosenPath takes the path.
 * AcceptChosenPath applies the default extension and the existence flags, copies the path and the
 * bare name into the caller's buffers, sets the name and extension offsets, and changes the
 * working folder unless OFN_NOCHANGEDIR is set.
 */
#include "afx/file_dialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "afx/exception.h"
#include "afx/file_dialog_window.h"
#include "win/message_box.h"
#include "win/path_parts.h"

namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// Checks and completes a chosen path; answers false when the dialog would not take it.
bool AcceptChosenPath(OPENFILENAMEA* ofn, std::string path) {
    // A name in double quotes is taken as it stands, without the default extension.
    const bool asTyped = path.size() >= 2 && path.front() == '"' && path.back() == '"';
    if (asTyped) path = path.substr(1, path.size() - 2);
    if (path.empty()) return false;
    const std::size_t nameStart = path.size() - win::paths::NameOf(path).size();
    if (nameStart >= path.size()) return false;  // a folder, not a file
    if (!asTyped && ofn->lpstrDefExt && *ofn->lpstrDefExt &&
        path.find('.', nameStart) == std::string::npos) {
        path += '.';
        path += ofn->lpstrDefExt;
    }
    if ((ofn->Flags & OFN_FILEMUSTEXIST) && !IsFile(path)) {
        std::fprintf(stderr, "file dialog: \"%s\" does not exist\n", path.c_str());
        return false;
    }
    if ((ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) &&
        !IsFolder(win::paths::FolderOf(path))) {
        std::fprintf(stderr, "file dialog: the folder of \"%s\" does not exist\n", path.c_str());
        return false;
    }
    // A path too long for lpstrFile is refused rather than cut.
    if (!ofn->lpstrFile || path.size() + 1 > ofn->nMaxFile) {
        std::fprintf(stderr, "file dialog: \"%s\" does not fit the file name buffer\n",
                     path.c_str());
        return false;
    }
    CopyTextToBuffer(path, ofn->lpstrFile, ofn->nMaxFile);
    const std::string name = path.substr(nameStart);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        CopyTextToBuffer(name, ofn->lpstrFileTitle, ofn->nMaxFileTitle);
    }
    ofn->nFileOffset = static_cast<WORD>(nameStart);
    const auto dot = name.rfind('.');
    // For a name "report.txt" that starts at offset 5, nFileOffset is 5 and nFileExtension is 5 +
    // 6 + 1 = 12; a name without a dot gives 0.
    ofn->nFileExtension = dot == std::string::npos ? 0 : static_cast<WORD>(nameStart + dot + 1);
    if (!(ofn->Flags & OFN_NOCHANGEDIR)) {
        if (chdir(win::paths::FolderOf(path).c_str()) != 0) std::perror("file dialog: chdir");
    }
    return true;
}

BOOL RunFileDialog(OPENFILENAMEA* ofn, bool save) {
    if (!ofn) return FALSE;
    win::automation::PromptRequest request;
    request.kind = win::automation::PromptKind::FileDialog;
    request.owner = ofn->hwndOwner;
    request.caption = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
    request.text = ofn->lpstrFile ? ofn->lpstrFile : "";
    request.style = ofn->Flags;
    request.defaultAnswer = IDCANCEL;
    auto& pending = afx::detail::CurrentFileDialog();
    // The pending slot is saved and restored around the prompt, so a file dialog opened while
    // another is showing sees its own structure, and the outer one gets its own back afterwards.
    const afx::detail::PendingFileDialog outer = pending;
    pending = {ofn, save};
    const win::automation::PromptAnswer answer = win::automation::Prompt(request);
    pending = outer;
    // Any answer other than IDOK, including the default IDCANCEL, leaves the caller's buffers
    // untouched.
    if (answer.answer != IDOK) return FALSE;
    return AcceptChosenPath(ofn, answer.text) ? TRUE : FALSE;
}

}  // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) { return RunFileDialog(ofn, false); }

BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) { return RunFileDialog(ofn, true); }
