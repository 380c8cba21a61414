// The current user's temporary folder, private to the user as it is on the home platform: the
// reports' default folder and the word-positions file go there, and their contents (customer
// names, addresses) must not be readable by other users of the machine.
// Used by GetTempPathA (win/file_system.h) and by qbviewer for Qt's runtime folder.
#pragma once

#include <string>

namespace win::folders {

// $TMPDIR when it is an absolute path to a folder that the current user owns and that no one
// else may read, write or enter (no group or other bit, as EnsurePrivateFolder requires); else
// CacheTemporaryFolder(), made with mode 0700 when missing and tightened to 0700 when it exists
// more open. Ends with "/". Empty when no private folder
// can be had (the cache folder cannot be made, or something not the user's own is in its place).
std::string PrivateTemporaryFolder();

// UserCache() (win/user_folders.h) + "/quirebreak/tmp": the temporary folder when $TMPDIR is not
// private.
std::string CacheTemporaryFolder();

// A folder that the current user owns and no one else may enter, made with mode 0700 when
// missing (with its missing parents, also 0700) and tightened to 0700 when it is more open;
// false when it cannot be made or is not a folder of the user's own (a link is refused).
bool EnsurePrivateFolder(const std::string& path);

}  // namespace win::folders
