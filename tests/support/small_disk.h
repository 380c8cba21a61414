// Test support for running out of room: a small tmpfs mounted for the length of a test (only
// root may mount; tests skip otherwise), and a cap on the size of the files this process writes,
// which makes a write fail past it like a full disk does, without privileges.
#pragma once

#include <sys/resource.h>

#include <string>

#include "scratch_dir.h"

namespace qbtest {

class SmallDisk {
  public:
    // Mounts a tmpfs of `bytes` (whole pages of memory) on a scratch folder.
    explicit SmallDisk(std::size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Empty when mounted, else why not (to skip the test with).
    const std::string& unavailable() const { return unavailable_; }
    const std::string& path() const { return folder_.path(); }
    std::string operator/(const std::string& name) const { return folder_ / name; }
    // Writes a file of zeros until the disk is full.
    void fill(const std::string& name) const;

  private:
    ScratchDir folder_;
    std::string unavailable_;
};

// Writes past `bytes` into any file fail with EFBIG (SIGXFSZ is ignored meanwhile).
class FileSizeCap {
  public:
    explicit FileSizeCap(rlim_t bytes);
    ~FileSizeCap();
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

}  // namespace qbtest
