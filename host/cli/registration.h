// Registers the plug-in for the current user, as its installer would: a per-user install folder
// (<XDG data>/quirebreak) that holds "Quirebreak.api" (a link to the module loaded from the
// plug-in folder), the help page "Quirebreak.html" with the help file "Quirebreak.chm" (a link to
// that page, the name the plug-in opens) and, once the plug-in saves it, the default
// parameter file "Quirebreak.ini"; the App Paths value under HKEY_LOCAL_MACHINE naming the
// installed module; and the user's Shell Folders "Local AppData" value (the VirtualStore base).
//
// Every start runs it; it writes only what is missing or out of date, so the first start for a
// user does the work and users with their own HOME never share an install folder.
// Called by qbviewer's main program; relies on the registry stand-in (win/registry.h).
#pragma once

#include <string>

namespace qbviewer::cli {

inline constexpr const char* kAppPathsKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quirebreak.api";
inline constexpr const char* kShellFoldersKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr const char* kLocalAppDataValue = "Local AppData";

// The per-user install folder.
std::string InstallFolder();

// Registers the plug-in whose module is `module` (may be empty when none was found: the link is
// then left as it is). Answers "" on success, else what failed and with which file or key.
std::string RegisterPlugin(const std::string& module);
// The same into the given install folder, with `localAppData` as the "Local AppData" value.
std::string RegisterPlugin(const std::string& module, const std::string& folder,
                           const std::string& localAppData);

}  // namespace qbviewer::cli
