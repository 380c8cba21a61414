// The current user's folders: home, configuration (XDG_CONFIG_HOME), data (XDG_DATA_HOME), cache
// (XDG_CACHE_HOME) and desktop. They stand in for the Windows profile folders; the registry and
// the password key file live in the configuration folder, the VirtualStore base in the data
// folder, the temporary folder (win/temp_folder.h) in the cache folder when TMPDIR is not private.
#pragma once

#include <string>

#include "win/windows_types.h"

namespace win::folders {

// $HOME, else the home folder of the password database; never ends with "/" (unless it is "/").
std::string Home();
// $XDG_CONFIG_HOME when absolute, else Home() + "/.config".
std::string UserConfig();
// $XDG_DATA_HOME when absolute, else Home() + "/.local/share".
std::string UserData();
// $XDG_CACHE_HOME when absolute, else Home() + "/.cache".
std::string UserCache();

// The folder of this system's own per-user files: UserConfig() + "/quirebreak".
std::string QuirebreakConfig();

// The user's desktop folder as the desktop names it (XDG_DESKTOP_DIR of the user-dirs.dirs file
// in the configuration folder, else the home folder's "Desktop"), whether or not it exists.
std::string Desktop();

// Creates a folder (with `mode`) and its missing parents (0755); true when it exists afterwards.
bool EnsureFolder(const std::string& path, unsigned mode);
// EnsureFolder for the folder that the file `path` is in.
bool EnsureFolderOf(const std::string& path, unsigned mode);

}  // namespace win::folders

// The shell's special folders that the plug-in asks for.
inline constexpr int CSIDL_DESKTOP = 0x0000;

// Writes the special folder into path (MAX_PATH bytes), whether or not it exists; FALSE for a
// folder it does not know or one that does not fit. With fCreate the folder is made when missing.
BOOL SHGetSpecialFolderPathA(HWND hwnd, LPSTR pszPath, int csidl, BOOL fCreate);
