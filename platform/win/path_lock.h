// An advisory lock of one file path across processes, for a read-modify-replace of a file that
// may not exist yet and whose inode the replace changes: the lock is a lock file beside the
// path, ".NAME.lock" (the name shortened to fit the folder's limit), locked with flock(2). The
// holder removes the lock file when it lets go, and a process that locked a file that was
// removed meanwhile tries again, so the lock file is there only while someone holds it (or
// after a process was killed; the next holder then takes it over and removes it). A signal that
// ends the process removes it too (win/interrupted_files.h).
// Used by the plug-in's page extraction to serialise appending to one output file.
#pragma once

#include <string>

#include "win/interrupted_files.h"

namespace win {

class PathLock {
  public:
    enum class Outcome {
        Held,         // this object holds the lock
        Busy,         // another holder has it
        Unavailable,  // no lock file can be made (the folder is missing or not writable)
    };

    PathLock() = default;
    ~PathLock() { Unlock(); }
    PathLock(const PathLock&) = delete;
    PathLock& operator=(const PathLock&) = delete;

    // Tries once, without waiting. osError receives errno when the outcome is Unavailable.
    Outcome TryLock(const std::string& path, int& osError);
    void Unlock();
    bool held() const { return fd_ >= 0; }

    // The lock file's path for `path`.
    static std::string LockFileOf(const std::string& path);

  private:
    int fd_ = -1;
    std::string lockFile_;
    interrupted::RecordedFile record_;
};

}  // namespace win
