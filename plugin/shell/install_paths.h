// Where the plug-in is installed: the install folder as the main command last read it from the
// plug-in's App Paths registry entry, and the path of the default parameter file in it.
//
// The main command (main_command.cpp) calls ReadInstallPaths each time it opens the main
// dialog; the dialog and the parameter files read the two values. Relies on the registry
// (win/registry.h), the plain message box and the platform's path form (win/path_style.h).
#pragma once

#include "afx/cstring.h"

// The default parameter file "Quirebreak.ini" in the install folder (at most 255 characters);
// empty until the first successful registry read. Loading may point it at the file's
// VirtualStore copy.
extern char g_szDefaultIni[256];
// The install folder, empty until the first successful registry read.
extern CString g_szInstallDir;

// The install folder that an App Paths value names: the value cut where "\Quirebreak.api" ("/"
// in the POSIX form) begins, when it names the module file; the whole value otherwise (no
// ".api" in it, or the module's name in other case).
CString InstallFolderFromAppPath(const char* value);

// Reads the first value of the plug-in's App Paths key and sets g_szInstallDir and
// g_szDefaultIni from it. When the key cannot be opened, holds no value, or names a folder too
// long for g_szDefaultIni, shows "Can't find install path in registry - please reinstall" in a
// message box without owner and leaves both as they were. Answers whether they were set.
bool ReadInstallPaths();
