// A command of the user interface: a menu item's or tool button's execute procedure and enabled
// test, both plug-in callbacks with their client data. Running one never lets a host error or any
// other exception escape into the user interface: it is reported on stderr instead.
// Used by the menus and the tool bar; the viewer window and the command line run them.
#pragma once

#include "acro/as_types.h"

namespace qbhost {

struct Command {
    ASCallback execute = nullptr;
    void* executeData = nullptr;
    ASCallback computeEnabled = nullptr;
    void* computeEnabledData = nullptr;
};

// Runs the execute procedure (nothing without one); `what` names the command in messages.
void RunCommand(const Command& command, const char* what);
// The enabled test's answer; enabled without a test, or when the test fails.
bool CommandEnabled(const Command& command, const char* what);

// Calls `body` (a call into plug-in code) and reports anything it throws on stderr, naming
// `what`. Returns false when it threw.
template <class Body>
bool CallPlugin(const char* what, Body&& body);

// Reports an exception escaping plug-in code on stderr.
void ReportEscapedError(const char* what);

template <class Body>
bool CallPlugin(const char* what, Body&& body) {
    try {
        body();
        return true;
    } catch (...) {
        ReportEscapedError(what);
        return false;
    }
}

}  // namespace qbhost
