/*
 * Catches exceptions at the framework's dispatch and reports their text in an error message box,
 * falling back to stderr when showing the box throws too.
 */
#include "afx/safety_net.h"

#include <cstdio>
#include <exception>

#include "afx/afx_message_box.h"
#include "afx/exception.h"

namespace afx {

std::string CurrentExceptionText() {
    try {
        // Rethrows the exception in flight to sort it by type; outside a catch block this
        // terminates the process.
        throw;
    } catch (CException* e) {
        std::string text = e->ErrorText();
        // These exceptions arrive by pointer, so the handler releases the object once its text is
        // taken.
        e->Delete();
        return text.empty() ? "An unexpected error occurred in the framework." : text;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "An unexpected error of an unknown kind left a window's message handler.";
    }
}

bool RunGuarded(const std::function<void()>& work) {
    std::string text;
    try {
        work();
        return true;
    } catch (...) {
        text = CurrentExceptionText();
    }
    // Shown outside the catch block so that a second failure cannot nest inside the first.
    try {
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
    } catch (...) {
        std::fprintf(stderr, "dialog framework: %s\n", text.c_str());
    }
    return false;
}

}  // namespace afx
