// The safety net at the framework's dispatch: every message handler, initialisation and
// callback that the framework runs goes through RunGuarded, which catches any exception that
// leaves it and shows the exception's text in a message box, as a window procedure of the
// framework does. So no host error, dispatch error or framework exception reaches the Qt event
// loop and ends the process. Used by the window routing, dialogs and the folder browser.
#pragma once

#include <functional>
#include <string>

namespace afx {

// Runs work; answers false when an exception left it (after showing its text).
bool RunGuarded(const std::function<void()>& work);

// The text of the exception being handled (call inside a catch block).
std::string CurrentExceptionText();

}  // namespace afx
