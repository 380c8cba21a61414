// Folders and VirtualStore paths: the temporary folder, the per-user VirtualStore base that
// shadows files written under a protected install folder, the VirtualStore twin of a path, and
// the creation of a folder chain. Used by the parameter files, the run driver's reports and the
// main command. None of them reports a failure.
//
// The rules are written in the platform's path form (win/path_style.h): on POSIX the root "/"
// plays the drive root, "//" is no network path; the Windows form stays selectable for tests.
#pragma once

#include <string>
#include <vector>

#include "afx/cstring.h"

// The VirtualStore base folder, with no separator at its end; empty while the plug-in is loaded
// and no main command has filled it.
extern CString g_strVirtualStore;

// The folder under which the installer's VirtualStore copy of a file lies, relative to the base.
inline constexpr const char* kInstallFolderTwin = "\\Program Files\\Kestrova Software\\Quirebreak\\";

// The system's temporary folder with its trailing separator; empty when it cannot be reported.
CString GetTempFolder();

// The "Local AppData" folder from the user's Shell Folders registry key followed by the
// VirtualStore folder name: "<Local AppData>\VirtualStore", or "\VirtualStore" when the registry
// gives nothing. Shared by InitVirtualStoreBase and the main command.
CString VirtualStoreBaseFromRegistry();

// Recomputes g_strVirtualStore from the registry when the current directory is not writable for
// this user; leaves it as it is when it is.
void InitVirtualStoreBase();

// The VirtualStore twin of `path`, or empty. `exists` is -99 when no base is known, 0 when a file
// or folder exists at the twin, -1 when none does (also for an empty twin).
CString GetVirtualStorePath(CString path, int& exists);

// The folders CreateFolderChain makes for `path`, in order: every prefix that ends before a
// separator, past the root.
std::vector<std::string> FolderChainOf(CString path);

// Creates every folder along `path` (one level at a time, results ignored); never the root.
void CreateFolderChain(CString path);
