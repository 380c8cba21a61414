// The plug-in module's two exported entries, the only symbols it exports (exports.map):
// PlugInMain, which the host finds by name when it loads the module, and ExRun, which runs the
// main command for a caller outside the host's user interface. Built only into the module
// Quirebreak64.api; everything else comes from quirebreak_core.
#include <type_traits>

#include "acro/plugin_entry.h"
#include "shell/host_binding.h"
#include "shell/main_command.h"
#include "shell/quirebreak_app.h"

#define QB_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// Keeps the module's instance handle, answers the smaller of the offered handshake version and
// the plug-in's own, and hands over the set-up procedure.
QB_PLUGIN_EXPORT ASBool PlugInMain(ASUns32 offeredVersion, ASUns32* answeredVersion,
                                   PISetupSDKProc* setupProcedure, void* windowsData) {
    if (windowsData != nullptr)
        theApp.m_hInstance = static_cast<const PIWindowsData*>(windowsData)->moduleInstance;
    *answeredVersion = offeredVersion < kHandshakeVersion ? offeredVersion : kHandshakeVersion;
    *setupProcedure = SetupPlugin;
    return 1;
}

// Runs the main command; the argument is not used. Answers 1.
QB_PLUGIN_EXPORT int ExRun(char*) {
    OnMainCommand(nullptr);
    return 1;
}

static_assert(std::is_same_v<decltype(&PlugInMain), PlugInMainProc>);
