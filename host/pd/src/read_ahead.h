// Reads the words of the pages after the one last asked for on a worker thread, so that a scan
// from front to back finds its next pages done. The worker takes over the document's text
// reader (one poppler copy of the document, used by one thread at a time) and reads in bursts:
// when fewer than a quarter of the window is left it fills the window again, so it wakes a few
// times per window rather than once per page, and a page asked for out of order is read next.
// poppler keeps what it learnt of every page it displayed until its document is closed, so the
// worker opens the file afresh every pagesPerReader pages (kPagesPerReader in use; tests pass
// fewer): memory stays flat over long runs.
// Used by Document::words() for documents read from their file; the reader has read one page on
// the calling thread first (poppler sets up some shared state on first use).
// Not visible outside host/pd: results are the same as reading each page on the calling thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "text_reader.h"

namespace qbhost::pd {

class ReadAhead {
  public:
    using ReaderFactory = std::function<Result<std::unique_ptr<TextReader>>()>;
    static constexpr int kPagesPerReader = 1000;

    // Starts the worker with reader on the pages after lastRead; pages are read at most
    // `window` pages beyond the one last asked for. Once a reader has read pagesPerReader pages
    // (lastRead's counts), openReader opens the same file afresh for the next ones (when it
    // fails, the worker goes on with the reader it has and tries again at the next page).
    ReadAhead(std::unique_ptr<TextReader> reader, ReaderFactory openReader, int lastRead,
              int window, int pagesPerReader = kPagesPerReader);
    ~ReadAhead();  // stops the worker after the page it is reading
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The reader's page count.
    int pageCount() const { return pageCount_; }

    // The words of pageIndex (below pageCount()), waiting while the worker reads it. The pages
    // after pageIndex become the ones to read ahead.
    Result<std::vector<Word>> take(int pageIndex);

  private:
    void work();
    void moveWindow(int first);  // with mutex_ held
    int nextPage();              // with mutex_ held; -1 when there is nothing to read
    bool inWindow(int page) const { return page >= windowStart_ && page < windowEnd_; }

    std::unique_ptr<TextReader> reader_;  // the worker's alone once it runs
    const ReaderFactory openReader_;
    const int pageCount_;
    const int window_;
    const int pagesPerReader_;
    std::mutex mutex_;
    std::condition_variable workerWakes_;
    std::condition_variable pageRead_;
    bool stopping_ = false;
    bool refilling_ = true;
    int windowStart_ = 0;
    int windowEnd_ = 0;
    int wanted_ = -1;                                // the page the caller waits for
    int reading_ = -1;                               // the page the worker is reading
    std::map<int, Result<std::vector<Word>>> read_;  // pages in the window (or wanted) read
    std::thread worker_;                             // last: starts when the rest is set
};

}  // namespace qbhost::pd
