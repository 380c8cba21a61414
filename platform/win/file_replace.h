// Replaces a file's content as a whole or not at all, under one of two rules:
//  - a new file (outputs, pages the program makes): the content goes to a temporary file beside
//    the target, created with the mode any new file gets (0666 less the umask), then renamed
//    over the target;
//  - the user's file (parameter files, the registry store): the target keeps its mode and
//    owner, a symbolic link keeps pointing to its file, which gets the content, and a hard link
//    keeps sharing it. Where a rename keeps all of that, the content goes through a temporary
//    file as above, with the old file's mode and owner; otherwise (a linked file, an access
//    list, another owner, a folder that takes no new files) the file is written in place. A new
//    file is readable and writable by its owner only.
// The temporary file has a unique name ("." + the target's name + six random letters), is
// removed on any failure (a writer that throws included) and also when a signal ends the process
// meanwhile (win/interrupted_files.h); its rename starts the holds that wait for the target to
// appear (EndingSignalsHeldFromRename). A durable replacement syncs the file before the rename
// and its folder after it; a folder that fails to sync leaves the file replaced, and the answer
// says so. Used by the host's save, the parameter-file writer, the registry store, the
// help page and the library benchmark.
#pragma once

#include <functional>
#include <string>

namespace win::files {

enum class FileRule { NewFile, UsersFile };

struct ReplaceRules {
    FileRule rule = FileRule::NewFile;
    // The content reaches the disk before it becomes the target, and the rename does too.
    bool durable = true;
    // A target that another program holds locked (flock) is not replaced.
    bool refuseLockedTarget = false;
};

// Receives a descriptor open for writing at offset 0 and answers an error text, or "" when
// every byte was written.
using WriteContent = std::function<std::string(int fd)>;

struct Replacement {
    bool replaced = false;  // the target holds the new content
    std::string problem;    // "" when all went well, else what failed (the caller names the file)
};

Replacement ReplaceFile(const std::string& path, const ReplaceRules& rules,
                        const WriteContent& write);

// Writes every byte of `bytes` to `fd`; answers "" or the system's error text.
std::string WriteAllBytes(int fd, const std::string& bytes);

}  // namespace win::files
