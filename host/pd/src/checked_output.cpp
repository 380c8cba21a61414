/*
 * Gathers what qpdf writes and writes it to the descriptor once 256 KiB have gathered, and on
 * flush and finish. The first failed write is kept, later bytes are dropped, and write and flush
 * then throw it.
 */
#include "checked_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace qbhost::pd {
namespace {

constexpr std::size_t kBufferSize = 256 * 1024;

}  // namespace

CheckedFileOutput::CheckedFileOutput(int fd) : Pipeline("checked file output", nullptr), fd_(fd) {
    buffer_.reserve(kBufferSize);
}

void CheckedFileOutput::write(unsigned char const* data, size_t len) {
    // After a failure the bytes are dropped, so nothing lands after the gap.
    if (failure_.empty()) buffer_.insert(buffer_.end(), data, data + len);
    if (buffer_.size() >= kBufferSize) drain();
    if (!failure_.empty()) throw std::runtime_error(failure_);
}

void CheckedFileOutput::finish() { drain(); }

void CheckedFileOutput::flush() {
    drain();
    if (!failure_.empty()) throw std::runtime_error(failure_);
}

void CheckedFileOutput::drain() {
    const unsigned char* next = buffer_.data();
    std::size_t left = failure_.empty() ? buffer_.size() : 0;
    while (left > 0) {
        const ssize_t written = ::write(fd_, next, left);
        // A write cut short by a signal is simply repeated.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A write of zero bytes counts as a failure, else the loop would never end.
            failure_ = written < 0 ? std::strerror(errno) : "the file takes no more bytes";
            break;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    // Cleared after a failure too, so the buffer does not keep growing.
    buffer_.clear();
}

}  // namespace qbhost::pd
