// Reads the words of the pages after the one last asked for on worker threads, each thread with
// a text reader of its own, so that a scan from front to back finds its next pages done.
// Used by Document::words() for documents read from their file; the caller reads the first page
// itself before creating it (poppler sets up some shared state on first use).
// Not visible outside host/pd: results are the same as reading each page on the calling thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "text_reader.h"

namespace qbhost::pd {

class ReadAhead {
  public:
    using ReaderFactory = std::function<Result<std::unique_ptr<TextReader>>()>;

    // Starts `threads` workers, each opening its reader with openReader, on the pages after
    // lastRead; pages are read at most `window` pages beyond the one last asked for.
    ReadAhead(int pageCount, int lastRead, int threads, int window, ReaderFactory openReader);
    ~ReadAhead();  // stops the workers, each after the page it is reading
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The words of pageIndex when a worker has read it (or waits while one is reading it);
    // nullopt when no worker took it up, and the caller reads it itself. Either way the pages
    // after pageIndex become the ones to read ahead.
    std::optional<Result<std::vector<Word>>> take(int pageIndex);

  private:
    struct Entry {
        bool done = false;
        std::optional<Result<std::vector<Word>>> words;
    };

    void work(const ReaderFactory& openReader);
    void moveWindow(int first);           // with mutex_ held
    std::optional<int> nextPage() const;  // with mutex_ held

    const int pageCount_;
    const int window_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    int windowStart_ = 0;
    int windowEnd_ = 0;
    std::map<int, Entry> entries_;  // pages in the window being read or read
    std::vector<std::thread> workers_;
};

}  // namespace qbhost::pd
