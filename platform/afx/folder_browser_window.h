// Inside the dialog framework: the folder browser's window that the FolderBrowser presenter
// runs when real windows are installed.
#pragma once

#include "win/ui_automation.h"

namespace afx::detail {

win::automation::PromptAnswer PresentFolderBrowser(const win::automation::PromptRequest& request);

}  // namespace afx::detail
