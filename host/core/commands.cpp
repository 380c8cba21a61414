/*
 * Runs plug-in command callbacks inside CallPlugin, so that any exception they throw is reported
 * by ReportEscapedError instead of leaving.
 */
#include "core/commands.h"

#include <cstdio>
#include <exception>

#include "core/host.h"

namespace qbhost {

void ReportEscapedError(const char* what) {
    // The bare throw rethrows the exception being handled, so this may only be called from within
    // a catch block. A host error is printed together with the text its code maps to.
    try {
        throw;
    } catch (const ASException& error) {
        char text[256];
        Host::Current().ErrorText(error.code(), text, sizeof text);
        std::fprintf(stderr, "qbviewer: %s raised host error %d: %s\n", what, error.code(), text);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qbviewer: %s failed: %s\n", what, error.what());
    } catch (...) {
        std::fprintf(stderr, "qbviewer: %s threw an unknown exception\n", what);
    }
}

void RunCommand(const Command& command, const char* what) {
    if (command.execute == nullptr) return;
    CallPlugin(what, [&] {
        auto execute = Host::Current().callbacks().Resolve<AVExecuteProc>(command.execute, what);
        execute(command.executeData);
    });
}

bool CommandEnabled(const Command& command, const char* what) {
    if (command.computeEnabled == nullptr) return true;
    // Starting at true keeps the command enabled when the test throws, since the assignment below
    // is then never reached.
    bool enabled = true;
    CallPlugin(what, [&] {
        auto test =
            Host::Current().callbacks().Resolve<AVComputeEnabledProc>(command.computeEnabled, what);
        enabled = test(command.computeEnabledData) != 0;
    });
    return enabled;
}

}  // namespace qbhost
