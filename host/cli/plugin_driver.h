// Drives the plug-in's main dialog the way a person would, for --process and --positions: runs
// the plug-in's main command (its "Extensions" menu item, else its tool button), finds the main
// dialog (template 104), loads the parameter file through "&Load Setup" (answering its file
// dialog), chooses the source, presses "Process" or "View Current Page h,v", and finally
// "Cancel". Everything goes through the framework's automation interface, so the dialog's own
// enable rules apply: a disabled control refuses.
//
// Used by qbviewer's main program; relies on afx/automation.h and the host's menus and tool bar.
#pragma once

#include <string>

namespace qbhost {
class Host;
}

namespace qbviewer::cli {

inline constexpr const char* kMainCommandName = "ADBE:Quirebreak";
inline constexpr unsigned kMainDialogTemplate = 104;
inline constexpr int kProcessButton = 1;  // "Process"
inline constexpr int kCancelButton = 2;   // "Cancel"
inline constexpr int kLoadSetupButton = 1026;
inline constexpr int kViewPositionsButton = 1030;  // "View Current Page h,v"
inline constexpr int kUseCurrentCheck = 1018;      // "Use current open PDF document"
inline constexpr int kFilenameCombo = 1015;        // "Filename:"

class ProgressPrinter;

// Each answers "" when the dialog was driven to its end, else what could not be done.
// `source` empty: the document in view, with "Use current open PDF document" on.
std::string DriveProcess(qbhost::Host& host, const std::string& parameters,
                         const std::string& source, ProgressPrinter& progress);
std::string DrivePositions(qbhost::Host& host, ProgressPrinter& progress);

}  // namespace qbviewer::cli
