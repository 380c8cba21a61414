// The write-access test of a directory for the effective user: the stand-in for reading the
// directory's security descriptor and running an access check with the process's token.
// True only when this user may create files there.
//
// Tests (which run as root, for whom every folder is writable) can make a folder count as not
// writable: programmatically, or with QB_DENY_WRITE, a colon-separated list of folders.
#pragma once

#include <string>

#include "win/windows_types.h"

BOOL HasDirectoryWriteAccess(LPCSTR directory);

namespace win::testing {
// Makes `directory` count as not writable (deny = true) or removes that again.
void SetWriteDenied(const std::string& directory, bool deny);
}  // namespace win::testing
