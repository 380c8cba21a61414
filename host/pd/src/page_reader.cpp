/*
 * Reads page words and page images of one document through a reader process on a ReaderChannel,
 * exchanging wire frames. Open sends the document's descriptor and gets the page count; every
 * reply begins with the head readHead takes apart, which adds the reader's reported work to the
 * shared counter. words() keeps a queue of page requests already sent, asking ahead so the reader
 * works while a reply is read, and any other request first drains that queue. A failed channel is
 * replaced by opening the document afresh.
 */
#include "qbhost/pd/page_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "qbhost/reader/reader_channel.h"

namespace qbhost::pd {
namespace {

std::string pageText(int pageIndex) { return "page " + std::to_string(pageIndex + 1); }

}  // namespace

PageReader::PageReader(int fd, std::string displayName, std::shared_ptr<TextWork> work)
    : fd_(fd), displayName_(std::move(displayName)), work_(std::move(work)) {}

// The channel returns to the pool only after a Close is answered on a sound channel owing no
// read-ahead replies; otherwise it is dropped. The descriptor is closed in every case.
PageReader::~PageReader() {
    if (channel_ && !channel_->broken() && asked_.empty()) {
        wire::Writer close;
        close.put(wire::Request::Close);
        if (channel_->send(close.frame(), -1) && channel_->receive())
            releaseReaderChannel(std::move(channel_));
    }
    ::close(fd_);
}

Result<std::unique_ptr<PageReader>> PageReader::openFile(int fd, const std::string& displayName,
                                                         std::shared_ptr<TextWork> work) {
    // The reader closes its own duplicate, so the caller's fd stays open and theirs.
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return Error{ErrorKind::FileUnreadable,
                     displayName + ": " + std::strerror(errno)};
    }
    return open(copy, displayName, std::move(work));
}

Result<std::unique_ptr<PageReader>> PageReader::openBytes(const std::string& bytes,
                                                          const std::string& displayName,
                                                          std::shared_ptr<TextWork> work) {
    const int memory = memfd_create("qb-document", MFD_CLOEXEC);
    // An interrupted write is retried; a write of nothing or a failure ends the loop and is
    // reported below.
    std::size_t done = 0;
    while (memory >= 0 && done < bytes.size()) {
        const ssize_t wrote = write(memory, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        done += static_cast<std::size_t>(wrote);
    }
    if (memory < 0 || done < bytes.size()) {
        const int error = errno;
        if (memory >= 0) ::close(memory);
        return Error{ErrorKind::OutOfMemory,
                     displayName + ": cannot hold the document for its reader: " +
                         std::strerror(error)};
    }
    return open(memory, displayName, std::move(work));
}

Result<std::unique_ptr<PageReader>> PageReader::open(int fd, const std::string& displayName,
                                                     std::shared_ptr<TextWork> work) {
    std::unique_ptr<PageReader> reader(new PageReader(fd, displayName, std::move(work)));
    if (Status opened = reader->openInReader(); !opened) return opened.error();
    return reader;
}

Status PageReader::openInReader() {
    // A new reader owes no earlier answers and counts work from zero, so both are reset.
    asked_.clear();
    Result<std::unique_ptr<ReaderChannel>> channel = acquireReaderChannel();
    if (!channel) return Error{channel.error().kind, displayName_ + ": " + channel.error().message};
    channel_ = std::move(channel).value();
    workCounted_ = 0;
    wire::Writer request;
    request.put(wire::Request::Open).put(displayName_);
    // Only Open sends the document's descriptor with its frame; other requests pass -1.
    Status sent = channel_->send(request.frame(), fd_);
    Result<std::string> answer = sent ? channel_->receive() : Result<std::string>(sent.error());
    if (!answer) {
        return Error{ErrorKind::Damaged,
                     displayName_ + ": the PDF reader cannot open it: " + answer.error().message};
    }
    wire::Reader fields(*answer);
    if (Status head = readHead(fields); !head) return head;
    pageCount_ = fields.get<std::int32_t>();
    return {};
}

Status PageReader::readHead(wire::Reader& reply) {
    const bool ok = reply.get<bool>();
    const auto work = reply.get<std::int64_t>();
    tableRebuilt_ = tableRebuilt_ || reply.get<bool>();
    // Work comes as the reader's running total, so only its growth is added: totals 120 then 150
    // add 30.
    work_->fetch_add(work - workCounted_, std::memory_order_relaxed);
    workCounted_ = work;
    if (!reply.ok())
        return Error{ErrorKind::Damaged, displayName_ + ": the PDF reader's reply is cut short"};
    if (!ok) return reply.error();
    return {};
}

Status PageReader::readyReader() {
    // Owed read-ahead answers are received and thrown away, so the next reply belongs to the next
    // request.
    if (!channel_ || channel_->broken()) return openInReader();
    // Answers asked ahead that are not wanted now; a reader that ends on one is replaced.
    while (!asked_.empty()) {
        asked_.pop_front();
        if (!channel_->receive()) return openInReader();
    }
    return {};
}

Result<std::string> PageReader::reply(const std::string& unread) {
    Result<std::string> answer = channel_->receive();
    if (!answer) {
        // Owed answers cannot follow on a failed channel, so the queue is forgotten and
        // readyReader replaces the channel.
        asked_.clear();
        return Error{ErrorKind::PageUnread,
                     displayName_ + ": " + unread + ": " + answer.error().message};
    }
    return answer;
}

void PageReader::setReadAhead(int window) { window_ = std::max(window, 0); }

void PageReader::askAhead(int asked, int last) {
    // The queue is refilled only once it has shrunk to a quarter of the window: with a window of
    // 8, two pages owed let it refill, three do not. Requests continue after the last page already
    // asked.
    if (static_cast<int>(asked_.size()) > window_ / 4) return;
    const int from = asked_.empty() ? asked + 1 : asked_.back() + 1;
    for (int page = from; page <= last; ++page) {
        wire::Writer request;
        request.put(wire::Request::Words).put(static_cast<std::int32_t>(page));
        if (!channel_->send(request.frame(), -1)) return;  // the next reply says why
        asked_.push_back(page);
    }
}

Result<std::vector<Word>> PageReader::words(int pageIndex) {
    const std::string unread = "the text of " + pageText(pageIndex) + " is not read";
    // A page first in the queue was asked for ahead and its answer is next; otherwise owed answers
    // are drained first.
    if (asked_.empty() || asked_.front() != pageIndex) {
        if (Status ready = readyReader(); !ready) return ready.error();
        wire::Writer request;
        request.put(wire::Request::Words).put(static_cast<std::int32_t>(pageIndex));
        if (Status sent = channel_->send(request.frame(), -1); !sent) {
            return Error{ErrorKind::PageUnread,
                         displayName_ + ": " + unread + ": " + sent.error().message};
        }
        asked_.push_back(pageIndex);
    }
    if (window_ > 0) askAhead(pageIndex, std::min(pageIndex + window_, pageCount_ - 1));
    Result<std::string> answer = reply(unread);
    if (!answer) return answer.error();
    asked_.pop_front();
    wire::Reader fields(*answer);
    if (Status head = readHead(fields); !head) return head.error();
    const auto count = fields.get<std::uint32_t>();
    // The vector never has more entries than the reply has bytes, so a damaged count cannot force
    // a vast allocation; any shortfall shows as a cut-short reply.
    std::vector<Word> words(std::min<std::size_t>(count, answer->size()));
    for (Word& word : words) word = fields.word();
    if (!fields.ok() || words.size() != count) {
        return Error{ErrorKind::Damaged,
                     displayName_ + ": the PDF reader's reply for " + pageText(pageIndex) +
                         " is cut short"};
    }
    return words;
}

Result<wire::PageImage> PageReader::draw(int pageIndex, double scale) {
    const std::string undrawn = pageText(pageIndex) + " is not drawn";
    if (Status ready = readyReader(); !ready) return ready.error();
    wire::Writer request;
    request.put(wire::Request::Render).put(static_cast<std::int32_t>(pageIndex)).put(scale);
    if (Status sent = channel_->send(request.frame(), -1); !sent)
        return Error{ErrorKind::PageUnread, displayName_ + ": " + undrawn + ": " + sent.error().message};
    Result<std::string> answer = reply(undrawn);
    if (!answer) return answer.error();
    wire::Reader fields(*answer);
    if (Status head = readHead(fields); !head) return head.error();
    wire::PageImage image;
    image.width = fields.get<std::int32_t>();
    image.height = fields.get<std::int32_t>();
    image.rgb = fields.text();
    // Three bytes a pixel: width 2 and height 3 need 18 bytes.
    if (!fields.ok() || image.width < 0 || image.height < 0 ||
        image.rgb.size() != static_cast<std::size_t>(image.width) * 3 * image.height) {
        return Error{ErrorKind::Damaged,
                     displayName_ + ": the PDF reader's drawing of " + pageText(pageIndex) +
                         " is cut short"};
    }
    return image;
}

}  // namespace qbhost::pd
