// The PDF reader's side of the host's requests (wire.h): one document open at a time, its words
// and its pages drawn by poppler. serveReader is the reader process's loop (each request under
// the limits of reader_limits.h, applied by the kernel); InProcessReader answers the same
// requests in the calling process, for the fuzz targets (qbhost/reader/reader_channel.h).
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "qbhost/reader/reader_channel.h"
#include "qbhost/reader/reader_limits.h"

namespace qbhost::pd {

class PopplerDocument;

class ReaderService {
  public:
    ReaderService();
    ~ReaderService();
    ReaderService(const ReaderService&) = delete;
    ReaderService& operator=(const ReaderService&) = delete;

    // The reply frame to the request whose body is request; fd is the descriptor that came with
    // it (-1 for none), which the service takes. Close and a body that is no request answer ok.
    const std::string& answer(std::string_view request, int fd);

  private:
    std::unique_ptr<PopplerDocument> document_;
    std::string reply_;
};

// Answers the requests read from socket until the host closes it; each request is given
// limits.cpuSeconds of CPU time (the kernel ends the process with SIGXCPU past them), and the
// process limits.memoryMiB of address space (0: none). Returns the process's exit status.
int serveReader(int socket, const ReaderLimits& limits);

// A channel whose requests the calling process answers itself.
class InProcessReader final : public ReaderChannel {
  public:
    Status send(const std::string& frame, int passFd) override;
    Result<std::string> receive() override;
    bool broken() const override { return false; }

  private:
    ReaderService service_;
    std::deque<std::string> replies_;  // answered, not yet received
};

}  // namespace qbhost::pd
