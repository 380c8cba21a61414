#include "descriptor_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <qpdf/QPDFExc.hh>
#include <stdexcept>

namespace qbhost::pd {
namespace {

// Large enough for a page's objects and a small file whole, small enough to stay in the cache.
constexpr size_t kBlockSize = 64 * 1024;

}  // namespace

DescriptorInput::DescriptorInput(int fd, std::string name)
    : fd_(fcntl(fd, F_DUPFD_CLOEXEC, 0)), name_(std::move(name)), block_(kBlockSize) {}

DescriptorInput::~DescriptorInput() {
    if (fd_ >= 0) ::close(fd_);
}

void DescriptorInput::seek(qpdf_offset_t offset, int whence) {
    qpdf_offset_t target = offset;
    if (whence == SEEK_CUR) {
        target += position_;
    } else if (whence == SEEK_END) {
        struct stat info {};
        if (fstat(fd_, &info) != 0) {
            throw QPDFExc(qpdf_e_system, name_, "", position_,
                          std::string("cannot read the file's size: ") + std::strerror(errno));
        }
        target += info.st_size;
    }
    if (target < 0) throw std::runtime_error(name_ + ": seek before the beginning of the file");
    position_ = target;
}

bool DescriptorInput::loadBlockAt(qpdf_offset_t position) {
    if (position >= blockStart_ &&
        position < blockStart_ + static_cast<qpdf_offset_t>(blockLength_))
        return true;
    const qpdf_offset_t start = position - position % static_cast<qpdf_offset_t>(kBlockSize);
    // A read may answer fewer bytes than asked for before the end of the file (network and
    // user-space file systems do): only a read of none is the end.
    size_t filled = 0;
    while (filled < block_.size()) {
        const ssize_t got = pread(fd_, block_.data() + filled, block_.size() - filled,
                                  start + static_cast<qpdf_offset_t>(filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            blockLength_ = 0;
            throw QPDFExc(qpdf_e_system, name_, "", position,
                          std::string("read failed: ") + std::strerror(errno));
        }
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    blockStart_ = start;
    blockLength_ = filled;
    return position < blockStart_ + static_cast<qpdf_offset_t>(filled);
}

size_t DescriptorInput::read(char* buffer, size_t length) {
    last_offset = position_;
    size_t done = 0;
    while (done < length && loadBlockAt(position_)) {
        const size_t at = static_cast<size_t>(position_ - blockStart_);
        const size_t part = std::min(length - done, blockLength_ - at);
        std::memcpy(buffer + done, block_.data() + at, part);
        done += part;
        position_ += static_cast<qpdf_offset_t>(part);
    }
    return done;
}

void DescriptorInput::unreadCh(char) {
    if (position_ > 0) --position_;
}

qpdf_offset_t DescriptorInput::findAndSkipNextEOL() {
    const auto isEol = [](char c) { return c == '\r' || c == '\n'; };
    // The first end-of-line character at or after the position...
    while (loadBlockAt(position_)) {
        const char* from = block_.data() + (position_ - blockStart_);
        const char* end = block_.data() + blockLength_;
        const char* eol = std::find_if(from, end, isEol);
        position_ += eol - from;
        if (eol != end) break;
    }
    const qpdf_offset_t found = position_;
    // ...and the position after the run of them that starts there.
    while (loadBlockAt(position_) && isEol(block_[static_cast<size_t>(position_ - blockStart_)]))
        ++position_;
    return found;
}

}  // namespace qbhost::pd
