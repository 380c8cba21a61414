// How the command line answers when nobody is there to answer: every message box and host
// alert is printed on stderr as "alert: TEXT" and answered by the --answer policy (Yes, OK for
// yes; No, Cancel for no; a box with only OK is dismissed with OK), and the e-mail
// confirmation list ("Email List to Send") is printed, its column headings and then one line per
// row as "list: " and the cells separated by tabs, and answered "OK - Send" for yes and "Cancel"
// for no.
// Any other modal window that opens is printed and cancelled, so that a run never waits for a
// person.
//
// Installed by qbviewer's main program for --process and --positions; relies on the one prompt
// queue (win/ui_automation.h) and the framework's window actions (afx/automation.h).
#pragma once

#include <string>

#include "win/windows_types.h"

namespace qbviewer::cli {

inline constexpr UINT kEmailListTemplate = 133;
inline constexpr int kEmailListControl = 1012;

// The text with each CR, LF or CR LF shown as one space.
std::string OneLine(const std::string& text);
// "alert: " and the text on one line.
std::string AlertLine(const std::string& text);

// The answer to a message box of this MB_* style under the policy.
int MessageBoxAnswer(UINT style, bool yes);

// Installs the presenters of message boxes and host alerts and the standing answer to modal
// windows; Remove takes them away again.
void InstallAnswerPolicy(bool yes);
void RemoveAnswerPolicy();

}  // namespace qbviewer::cli
