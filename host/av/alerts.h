// The host's alerts (AVAlertNote, AVAlertConfirm). Each goes through the one prompt queue of
// the process (win/ui_automation.h): a queued answer, the viewer's window when one is installed,
// or, headless, the text on stderr and the default answer (OK; for a confirmation the host's
// confirmation default, Yes unless the command line says otherwise).
// Used by the AcroView table.
#pragma once

#include <string>

namespace qbhost {

// The style values the alerts pass with their prompts.
inline constexpr unsigned kAlertNoteStyle = 1;
inline constexpr unsigned kAlertConfirmStyle = 2;
inline constexpr const char* kAlertCaption = "qbviewer";

void AlertNote(const std::string& message);
// 1 for Yes, 0 for No (a queued IDNO or IDCANCEL, or 0, answers No).
int AlertConfirm(const std::string& message, int defaultAnswer);

}  // namespace qbhost
