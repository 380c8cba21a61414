// Writes the bytes of a parameter file (the default Quirebreak.ini or a user's .qbrk, which hold
// the SMTP login and the protected password) without changing what the file is: it keeps its
// mode, owner and access list, a symbolic link keeps pointing to its file, which gets the
// bytes, and a hard link keeps sharing it. Where all of that survives, the bytes go to a new file
// beside it that is renamed over it, so that a failed write leaves the old file whole; otherwise
// (a linked file, another owner, a folder that takes no new files) the file is written in place,
// every write checked. A new file is readable and writable by its owner only. Used by
// SaveParameters (parameter_file.cpp); the rules are those of the user's file in
// win/file_replace.h.
#pragma once

#include <string>

// False when the file, or for a new file its folder, refuses writing, or when a write, the sync
// to the disk or the close fails; the caller then shows its message or takes the VirtualStore
// copy.
bool WriteParameterFileBytes(const std::string& path, const std::string& content);
