/*
 * Drives the plug-in's main dialog through the automation interface, as a person would: the main
 * command opens it, DriveProcess loads the parameter file by answering the file dialog of "&Load
 * Setup" in advance, sets the source and presses Process, and DrivePositions presses the positions
 * button. Each step answers "" on success, else the reason, and the first failure ends the drive.
 */
#include "cli/plugin_driver.h"

#include "afx/automation.h"
#include "cli/progress_printer.h"
#include "core/host.h"
#include "win/ui_automation.h"

namespace qbviewer::cli {
namespace {

namespace automation = afx::automation;

std::string RunMainCommand(qbhost::Host& host) {
    // The menu item comes first; the tool button is looked up by the atom of the command's name
    // only when no item matches.
    if (AVMenuItem item = host.menubar().FindItem(kMainCommandName, "Extensions")) {
        host.menubar().Execute(item);
        return {};
    }
    if (auto atom = host.atoms().FromString(kMainCommandName)) {
        if (AVToolButton button = host.toolbar().Find(*atom)) {
            host.toolbar().Execute(button);
            return {};
        }
    }
    return std::string("no plug-in offers the main command ") + kMainCommandName +
           " (is the plug-in folder right?)";
}

std::string OpenMainDialog(qbhost::Host& host, HWND& dialog) {
    if (std::string error = RunMainCommand(host); !error.empty()) return error;
    dialog = automation::FindWindowByTemplate(kMainDialogTemplate);
    return dialog != nullptr ? "" : "the plug-in's main dialog did not open";
}

std::string Press(HWND dialog, int id, const char* label) {
    if (automation::PressButton(dialog, id)) return {};
    // A control that is still visible is reported as disabled, any other as absent.
    return std::string("cannot press \"") + label + "\" in the main dialog: " +
           (automation::IsControlVisible(dialog, id) ? "it is disabled" : "it is not there");
}

// A check box already in the wanted state needs no click (and a disabled one takes none).
std::string SetUseCurrent(HWND dialog, bool on) {
    // A failed SetCheck still counts as success when the box already shows the wanted state, such
    // as on with GetCheck answering 1.
    if (automation::SetCheck(dialog, kUseCurrentCheck, on) ||
        automation::GetCheck(dialog, kUseCurrentCheck) == (on ? 1 : 0)) {
        return {};
    }
    return std::string("cannot turn \"Use current open PDF document\" ") + (on ? "on" : "off");
}

// Presses "Process" or "View Current Page h,v" with the progress shown, then "Cancel".
std::string Run(HWND dialog, int id, const char* label, ProgressPrinter& progress) {
    progress.Start();
    std::string error = Press(dialog, id, label);
    // Stopped before the error is looked at, so a failed press leaves no observer or connection
    // pointing at progress.
    progress.Stop();
    if (!error.empty()) return error;
    // Looked for again, since the press may have closed the dialog; Cancel goes only to one still
    // open, and its result is not checked.
    if (HWND still = automation::FindWindowByTemplate(kMainDialogTemplate)) {
        automation::PressButton(still, kCancelButton);
    }
    return {};
}

}  // namespace

std::string DriveProcess(qbhost::Host& host, const std::string& parameters,
                         const std::string& source, ProgressPrinter& progress) {
    HWND dialog = nullptr;
    if (std::string error = OpenMainDialog(host, dialog); !error.empty()) return error;

    // If the count is higher after the press, the file dialog never took the queued answer; it is
    // cleared so that it cannot answer a later dialog.
    std::size_t queuedBefore = win::automation::QueuedAnswerCount();
    // Quoted, so that the dialog loads exactly this file and adds no default extension.
    automation::QueueFileDialogAnswer('"' + parameters + '"');
    std::string error = Press(dialog, kLoadSetupButton, "&Load Setup");
    if (win::automation::QueuedAnswerCount() > queuedBefore) {
        win::automation::ClearQueuedAnswers();
        if (error.empty()) error = "\"&Load Setup\" asked for no parameter file";
    }
    if (!error.empty()) return error;

    if (std::string refused = SetUseCurrent(dialog, source.empty()); !refused.empty()) {
        return refused;
    }
    if (!source.empty()) {
        if (!automation::SetControlText(dialog, kFilenameCombo, source)) {
            return "cannot set \"Filename:\" to " + source;
        }
    }
    return Run(dialog, kProcessButton, "Process", progress);
}

std::string DrivePositions(qbhost::Host& host, ProgressPrinter& progress) {
    HWND dialog = nullptr;
    if (std::string error = OpenMainDialog(host, dialog); !error.empty()) return error;
    return Run(dialog, kViewPositionsButton, "View Current Page h,v", progress);
}

}  // namespace qbviewer::cli
