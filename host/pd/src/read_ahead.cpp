/*
 * The caller's take() and the worker thread share the window, the read pages, wanted_ and reading_
 * under mutex_. take() hands over a page already read or waits for the worker, then slides the
 * window past that page. moveWindow() drops pages outside the window and wakes the worker when few
 * remain. The worker picks pages through nextPage(), the waited-for page first, and reads them
 * with the lock released.
 */
#include "read_ahead.h"

#include <algorithm>

#include "win/signal_stack.h"

namespace qbhost::pd {

ReadAhead::ReadAhead(std::unique_ptr<PageReader> reader, int lastRead, int window)
    : reader_(std::move(reader)), pageCount_(reader_->pageCount()), window_(window) {
    moveWindow(lastRead + 1);
    worker_ = win::StartThread([this] { work(); });
}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workerWakes_.notify_one();
    worker_.join();
}

Result<std::vector<Word>> ReadAhead::take(int pageIndex) {
    std::unique_lock lock(mutex_);
    auto found = read_.find(pageIndex);
    if (found == read_.end()) {
        wanted_ = pageIndex;
        workerWakes_.notify_one();
        // The predicate looks the page up again after each wake, because the worker inserts it
        // under the lock.
        pageRead_.wait(lock, [&] { return (found = read_.find(pageIndex)) != read_.end(); });
        wanted_ = -1;
    }
    Result<std::vector<Word>> words = std::move(found->second);
    read_.erase(found);
    moveWindow(pageIndex + 1);
    return words;
}

void ReadAhead::moveWindow(int first) {
    windowStart_ = first;
    windowEnd_ = std::min(pageCount_, first + window_);
    std::erase_if(read_, [&](const auto& item) { return !inWindow(item.first); });
    // With a window of 16, two pages read and one being read in the window, pending is 3, below 16
    // / 4 = 4, so a refill starts; near the last page the window's own size caps that threshold.
    const auto pending = static_cast<int>(read_.size()) + (inWindow(reading_) ? 1 : 0);
    if (!refilling_ && pending < std::min(window_ / 4, windowEnd_ - windowStart_)) {
        refilling_ = true;
        workerWakes_.notify_one();
    }
}

int ReadAhead::nextPage() {
    if (wanted_ >= 0 && wanted_ != reading_ && !read_.contains(wanted_)) return wanted_;
    if (!refilling_) return -1;
    for (int page = windowStart_; page < windowEnd_; ++page) {
        if (page != reading_ && !read_.contains(page)) return page;
    }
    refilling_ = false;
    return -1;
}

void ReadAhead::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        int page = -1;
        workerWakes_.wait(lock, [&] { return stopping_ || (page = nextPage()) >= 0; });
        if (stopping_) return;
        reading_ = page;
        lock.unlock();
        Result<std::vector<Word>> words = reader_->words(page);
        lock.lock();
        reading_ = -1;
        if (page == wanted_ || inWindow(page)) read_.insert_or_assign(page, std::move(words));
        if (page == wanted_) pageRead_.notify_one();
    }
}

}  // namespace qbhost::pd
