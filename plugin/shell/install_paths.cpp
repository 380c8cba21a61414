#include "shell/install_paths.h"

char g_szDefaultIni[256];
CString g_szInstallDir;
