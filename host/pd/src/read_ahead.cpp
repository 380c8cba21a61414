#include "read_ahead.h"

#include <algorithm>

namespace qbhost::pd {

ReadAhead::ReadAhead(int pageCount, int lastRead, int threads, int window, ReaderFactory openReader)
    : pageCount_(pageCount), window_(window) {
    moveWindow(lastRead + 1);
    for (int i = 0; i < threads; ++i) {
        workers_.emplace_back([this, openReader] { work(openReader); });
    }
}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

std::optional<Result<std::vector<Word>>> ReadAhead::take(int pageIndex) {
    std::unique_lock lock(mutex_);
    // A page being read is waited for; a worker may also drop it meanwhile (outside the window).
    changed_.wait(lock, [&] {
        auto entry = entries_.find(pageIndex);
        return entry == entries_.end() || entry->second.done;
    });
    std::optional<Result<std::vector<Word>>> words;
    if (auto entry = entries_.find(pageIndex); entry != entries_.end()) {
        words = std::move(entry->second.words);
        entries_.erase(entry);
    }
    moveWindow(pageIndex + 1);
    lock.unlock();
    changed_.notify_all();
    return words;
}

void ReadAhead::moveWindow(int first) {
    windowStart_ = first;
    windowEnd_ = std::min(pageCount_, first + window_);
    // Pages outside the window are not wanted any more; a worker still reading one drops it.
    std::erase_if(entries_, [&](const auto& item) {
        return item.second.done && (item.first < windowStart_ || item.first >= windowEnd_);
    });
}

std::optional<int> ReadAhead::nextPage() const {
    for (int page = windowStart_; page < windowEnd_; ++page) {
        if (!entries_.contains(page)) return page;
    }
    return std::nullopt;
}

void ReadAhead::work(const ReaderFactory& openReader) {
    Result<std::unique_ptr<TextReader>> reader = openReader();
    if (!reader) return;  // the pages are then read by the caller
    std::unique_lock lock(mutex_);
    while (true) {
        std::optional<int> page;
        changed_.wait(lock, [&] { return stopping_ || (page = nextPage()); });
        if (stopping_) return;
        entries_[*page];  // taken up
        lock.unlock();
        Result<std::vector<Word>> words = (*reader)->words(*page);
        lock.lock();
        Entry& entry = entries_[*page];
        entry.words = std::move(words);
        entry.done = true;
        if (*page < windowStart_ || *page >= windowEnd_) entries_.erase(*page);
        changed_.notify_all();
    }
}

}  // namespace qbhost::pd
