// The host's connection to a PDF reader: the requests and replies of wire.h, one at a time.
// Normally the reader is a process of its own (the program qb_pdf_reader beside the host's
// program, started by acquireReaderChannel), so that what poppler does on a document (a crash, an
// abort, a page that takes too long or too much memory) ends that process and never the host;
// the kernel bounds it (reader_limits.h). Used by host/pd's RemoteReader, one channel per open
// document; a channel is used from one thread at a time, separate channels from separate threads.
// A reader whose channel is dropped with requests still unanswered is ended at once.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "qbhost/pd/result.h"

namespace qbhost::pd {

class ReaderChannel {
  public:
    virtual ~ReaderChannel() = default;
    // Sends one request frame, with the descriptor passFd beside it when it is not -1. Requests
    // may be sent ahead of their replies; the reader answers them one after the other.
    virtual Status send(const std::string& frame, int passFd) = 0;
    // The body of the reply to the oldest request not yet answered here.
    // An error of either means the reader is gone (ended by a limit, crashed, or never started)
    // while it worked on that oldest request: its kind is PageUnread and its message the reason
    // in words ("it takes more than 20 s of CPU"); the channel is broken from then on.
    virtual Result<std::string> receive() = 0;
    virtual bool broken() const = 0;
};

// A channel for one document: an idle reader process of the program's, or a new one.
// FileUnreadable when the reader program cannot be started (the message says why).
Result<std::unique_ptr<ReaderChannel>> acquireReaderChannel();
// Hands a channel back when its document is done: a sound one waits for the next document (a
// few are kept), a broken one is closed.
void releaseReaderChannel(std::unique_ptr<ReaderChannel> channel);

// Makes acquireReaderChannel answer source's channels instead of reader processes: the fuzz
// targets read in their own process, so that the fuzzer sees the reader's coverage.
void setReaderChannelSource(std::function<std::unique_ptr<ReaderChannel>()> source);

}  // namespace qbhost::pd
