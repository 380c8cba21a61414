/*
 * SmallDisk mounts a tmpfs with a size= option over a ScratchDir, but only when running as root.
 * If it cannot, it records the reason in unavailable_, and it unmounts only if the mount
 * succeeded. FileSizeCap lowers the soft RLIMIT_FSIZE and ignores SIGXFSZ, then restores both when
 * destroyed.
 */
#include "small_disk.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qbtest {

SmallDisk::SmallDisk(std::size_t bytes) {
    if (geteuid() != 0) {
        unavailable_ = "mounting a small tmpfs needs root";
        return;
    }
    const std::string options = "size=" + std::to_string(bytes);
    if (mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
        unavailable_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
    }
}

SmallDisk::~SmallDisk() {
    // MNT_DETACH unmounts even while files are still open, before the ScratchDir member removes
    // the folder.
    if (unavailable_.empty()) umount2(folder_.path().c_str(), MNT_DETACH);
}

void SmallDisk::fill(const std::string& name) const {
    std::FILE* file = std::fopen((folder_ / name).c_str(), "wb");
    if (!file) return;
    const std::vector<char> block(4096, 0);
    // Stops at the first short 4096-byte write, which happens once the tmpfs is full.
    while (std::fwrite(block.data(), 1, block.size(), file) == block.size()) {
    }
    std::fclose(file);
}

FileSizeCap::FileSizeCap(rlim_t bytes) {
    // SIGXFSZ would end the process at the first write past the cap; while it is ignored, the
    // write fails with EFBIG instead.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit cap = old_;
    cap.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &cap);
}

FileSizeCap::~FileSizeCap() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
}

}  // namespace qbtest
