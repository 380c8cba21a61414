// Inside the dialog framework: the common file dialog as a real Qt window (non-native, so it
// runs offscreen too), set up from the dialog being asked.
#pragma once

#include "afx/file_dialog.h"
#include "win/ui_automation.h"

namespace afx::detail {

// The dialog that the FileDialog presenter shows next (set by GetOpenFileNameA/GetSave...).
struct PendingFileDialog {
    const OPENFILENAMEA* ofn = nullptr;
    bool save = false;
};
PendingFileDialog& CurrentFileDialog();

win::automation::PromptAnswer PresentFileDialog(const win::automation::PromptRequest& request);

}  // namespace afx::detail
