// Inside the dialog framework: the message box as a real window, with its buttons and icon
// from the MB_* style. Its buttons carry their answer ids (IDOK, IDYES, ...) as control ids
// and its text is control 0xFFFF, so automation can read and press them.
#pragma once

#include "win/ui_automation.h"

namespace afx::detail {

win::automation::PromptAnswer PresentMessageBox(const win::automation::PromptRequest& request);

inline constexpr int kMessageBoxTextId = 0xFFFF;

}  // namespace afx::detail
