// Where the plug-in is installed: the install folder as the main command last read it from the
// plug-in's App Paths registry entry, and the path of the default parameter file in it.
#pragma once

#include "afx/cstring.h"

// The default parameter file "Quirebreak.ini" in the install folder (at most 255 characters);
// empty until the first successful registry read. Loading may point it at the file's
// VirtualStore copy.
extern char g_szDefaultIni[256];
// The install folder, empty until the first successful registry read.
extern CString g_szInstallDir;
