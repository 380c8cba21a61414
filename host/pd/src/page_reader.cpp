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

PageReader::~PageReader() {
    if (channel_ && !channel_->broken()) {
        wire::Writer close;
        close.put(wire::Request::Close);
        if (channel_->exchange(close.frame(), -1)) releaseReaderChannel(std::move(channel_));
    }
    ::close(fd_);
}

Result<std::unique_ptr<PageReader>> PageReader::openFile(int fd, const std::string& displayName,
                                                         std::shared_ptr<TextWork> work) {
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
    Result<std::unique_ptr<ReaderChannel>> channel = acquireReaderChannel();
    if (!channel) {
        return Error{channel.error().kind,
                     displayName_ + ": " + channel.error().message};
    }
    channel_ = std::move(channel).value();
    workCounted_ = 0;
    wire::Writer request;
    request.put(wire::Request::Open).put(displayName_);
    Result<std::string> reply = channel_->exchange(request.frame(), fd_);
    if (!reply) {
        return Error{ErrorKind::Damaged,
                     displayName_ + ": the PDF reader cannot open it: " + reply.error().message};
    }
    wire::Reader fields(*reply);
    if (Status head = readHead(fields); !head) return head;
    pageCount_ = fields.get<std::int32_t>();
    return {};
}

Status PageReader::readHead(wire::Reader& reply) {
    const bool ok = reply.get<bool>();
    const auto work = reply.get<std::int64_t>();
    tableRebuilt_ = tableRebuilt_ || reply.get<bool>();
    work_->fetch_add(work - workCounted_, std::memory_order_relaxed);
    workCounted_ = work;
    if (!reply.ok())
        return Error{ErrorKind::Damaged, displayName_ + ": the PDF reader's reply is cut short"};
    if (!ok) return reply.error();
    return {};
}

Result<std::string> PageReader::ask(const std::string& frame, const std::string& unread) {
    if (!channel_ || channel_->broken()) {
        if (Status reopened = openInReader(); !reopened) return reopened.error();
    }
    Result<std::string> reply = channel_->exchange(frame, -1);
    if (!reply) {
        return Error{ErrorKind::PageUnread,
                     displayName_ + ": " + unread + ": " + reply.error().message};
    }
    return reply;
}

Result<std::vector<Word>> PageReader::words(int pageIndex) {
    wire::Writer request;
    request.put(wire::Request::Words).put(static_cast<std::int32_t>(pageIndex));
    Result<std::string> reply =
        ask(request.frame(), "the text of " + pageText(pageIndex) + " is not read");
    if (!reply) return reply.error();
    wire::Reader fields(*reply);
    if (Status head = readHead(fields); !head) return head.error();
    const auto count = fields.get<std::uint32_t>();
    std::vector<Word> words(std::min<std::size_t>(count, reply->size()));
    for (Word& word : words) word = fields.word();
    if (!fields.ok() || words.size() != count) {
        return Error{ErrorKind::Damaged,
                     displayName_ + ": the PDF reader's reply for " + pageText(pageIndex) +
                         " is cut short"};
    }
    return words;
}

Result<wire::PageImage> PageReader::draw(int pageIndex, double scale) {
    wire::Writer request;
    request.put(wire::Request::Render).put(static_cast<std::int32_t>(pageIndex)).put(scale);
    Result<std::string> reply = ask(request.frame(), pageText(pageIndex) + " is not drawn");
    if (!reply) return reply.error();
    wire::Reader fields(*reply);
    if (Status head = readHead(fields); !head) return head.error();
    wire::PageImage image;
    image.width = fields.get<std::int32_t>();
    image.height = fields.get<std::int32_t>();
    image.rgb = fields.text();
    if (!fields.ok() || image.width < 0 || image.height < 0 ||
        image.rgb.size() != static_cast<std::size_t>(image.width) * 3 * image.height) {
        return Error{ErrorKind::Damaged,
                     displayName_ + ": the PDF reader's drawing of " + pageText(pageIndex) +
                         " is cut short"};
    }
    return image;
}

}  // namespace qbhost::pd
