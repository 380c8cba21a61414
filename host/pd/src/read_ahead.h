// Reads the words of the pages after the one last asked for on a worker thread, so that a scan
// from front to back finds its next pages done. The worker takes over the document's text
// reader (the document open in a reader process, used by one thread at a time) and reads in bursts:
// when fewer than a quarter of the window is left it fills the window again, so it wakes a few
// times per window rather than once per page, and a page asked for out of order is read next.
// The worker keeps one reader for the whole scan: a fresh poppler document would walk the page
// tree again up to the page asked for, which on a long file costs more than it frees.
// Used by Document::words() for documents read from their file, after the reader has read one
// page on the calling thread.
// Not visible outside host/pd: results are the same as reading each page on the calling thread.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "qbhost/pd/page_reader.h"

namespace qbhost::pd {

class ReadAhead {
  public:
    // Starts the worker with reader on the pages after lastRead; pages are read at most
    // `window` pages beyond the one last asked for.
    ReadAhead(std::unique_ptr<PageReader> reader, int lastRead, int window);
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

    std::unique_ptr<PageReader> reader_;  // the worker's alone once it runs
    const int pageCount_;
    const int window_;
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
