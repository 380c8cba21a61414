// AfxMessageBox: the framework's application message box with the application's caption. The
// framework has no main window of its own, so the box stands alone. It is answered like every
// prompt through the automation queue (win/ui_automation.h): a queued answer, the real window
// when the presenters are installed (afx/window_presenters.h), or its default button.
#pragma once

#include "win/message_box.h"

// The caption of the framework's message boxes.
inline constexpr const char* kAfxMessageBoxCaption = "Quirebreak";

int AfxMessageBox(LPCSTR text, UINT nType = MB_OK, UINT nIDHelp = 0);
