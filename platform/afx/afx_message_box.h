// AfxMessageBox: the framework's application message box, owned by the application's main
// window, answered like every prompt through the automation queue (win/ui_automation.h).
#pragma once

#include "win/message_box.h"

// The caption of the framework's message boxes.
inline constexpr const char* kAfxMessageBoxCaption = "Quirebreak";

int AfxMessageBox(LPCSTR text, UINT nType = MB_OK, UINT nIDHelp = 0);
