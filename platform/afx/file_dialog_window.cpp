/*
 * Shows the file dialog that the caller set up as a non-native Qt dialog and returns the choice as
 * a prompt answer. The record that CurrentFileDialog holds (the OPENFILENAMEA and whether it is a
 * save) must be filled before the prompt is presented; with no ofn in it the answer is cancel.
 * PresentFileDialog maps the OFN_* flags, filters, filter index, default extension and initial
 * folder onto the QFileDialog, runs it modally, and answers IDOK with the first selected path.
 */
#include "afx/file_dialog_window.h"

#include <QDir>
#include <QFileDialog>

#include "afx/window_host.h"
#include "win/message_box.h"

namespace afx::detail {
namespace {

// "desc (patterns)" lines for Qt from the filter pairs; "*.*" means every file.
QStringList NameFilters(LPCSTR filter) {
    QStringList filters;
    // A description with nothing after it ends the walk, so an unpaired trailing text is dropped.
    // Example: "PDF\0*.pdf;*.PDF\0All\0*.*\0\0" gives "PDF (*.pdf *.PDF)" and "All (*)".
    for (const char* at = filter; at && *at;) {
        const std::string description = at;
        at += description.size() + 1;
        if (!*at) break;
        std::string patterns = at;
        at += patterns.size() + 1;
        QStringList qtPatterns = QString::fromStdString(patterns).split(';', Qt::SkipEmptyParts);
        for (QString& pattern : qtPatterns) {
            if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
        }
        filters << QStringLiteral("%1 (%2)").arg(QString::fromStdString(description),
                                                 qtPatterns.join(' '));
    }
    return filters;
}

}  // namespace

PendingFileDialog& CurrentFileDialog() {
    static PendingFileDialog pending;
    return pending;
}

win::automation::PromptAnswer PresentFileDialog(const win::automation::PromptRequest& request) {
    win::automation::PromptAnswer answer{IDCANCEL, {}};
    // Only the record is copied; the OPENFILENAMEA itself is still read through the caller's
    // pointer.
    const PendingFileDialog pending = CurrentFileDialog();
    if (!pending.ofn) return answer;
    const OPENFILENAMEA& ofn = *pending.ofn;
    QFileDialog dialog(FromHandle(request.owner), QString::fromStdString(request.caption));
    MarkAutomationWindow(&dialog, 0);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(pending.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // With OFN_FILEMUSTEXIST only existing files can be accepted; otherwise any typed name is
    // allowed.
    dialog.setFileMode((ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    // Qt confirms overwrites by default, so that question is turned off unless the flag asks for
    // it.
    if (!(ofn.Flags & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = NameFilters(ofn.lpstrFilter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // nFilterIndex is 1-based: 2 selects filters[1]; 0 or an index past the list leaves Qt's
        // own selection.
        const int index = static_cast<int>(ofn.nFilterIndex) - 1;
        if (index >= 0 && index < filters.size()) dialog.selectNameFilter(filters[index]);
    }
    if (ofn.lpstrDefExt) dialog.setDefaultSuffix(QString::fromUtf8(ofn.lpstrDefExt));
    // A null or empty initial folder falls back to the process's current folder.
    dialog.setDirectory(ofn.lpstrInitialDir && *ofn.lpstrInitialDir
                            ? QString::fromUtf8(ofn.lpstrInitialDir)
                            : QDir::currentPath());
    if (!request.text.empty()) dialog.selectFile(QString::fromStdString(request.text));
    dialog.setWindowModality(Qt::ApplicationModal);
    // Only an accepted dialog with a selection gives IDOK; a rejected or closed one stays
    // cancelled.
    if (RunModalWidget(&dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        answer.answer = IDOK;
        answer.text = dialog.selectedFiles().front().toStdString();
    }
    return answer;
}

}  // namespace afx::detail
