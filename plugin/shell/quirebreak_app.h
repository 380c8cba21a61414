// CQuirebreakApp: the plug-in's application object, one global instance (theApp) that lives as
// long as the module.
//
// The dialog framework on this platform has no application class to derive from, and the jobs
// such a class has in a plug-in need nothing here: the plug-in's dialog templates are registered
// by its own code when the module loads (so no resource module has to be made current before a
// dialog is created), and the framework's message boxes carry their caption themselves. What
// remains is the module's identity: its instance handle, which PlugInMain keeps from the host's
// Windows data and which names the module whose bitmap the tool button shows.
#pragma once

#include "win/windows_types.h"

class CQuirebreakApp {
  public:
    // The plug-in module's instance handle (its dlopen handle); null until PlugInMain.
    HINSTANCE m_hInstance = nullptr;
};

extern CQuirebreakApp theApp;
