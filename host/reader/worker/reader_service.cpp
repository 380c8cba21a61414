/*
 * Answers the host's reader requests against at most one open PopplerDocument, with the service's
 * `document_` and `reply_` as the only state carried between calls. `answer` reads the request
 * kind, acts on it, and writes a common head (ok flag, work, rebuild flag, optional error) before
 * each kind's own fields. `serveReader` loops over received frames, resets the CPU allowance
 * before each one and turns an allocation failure into its own exit status. `InProcessReader`
 * routes whole frames through the same `answer`, stripping their leading four bytes both ways and
 * queueing replies for `receive`.
 */
#include "reader_service.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <new>

#include "poppler_document.h"
#include "qbhost/reader/wire.h"

namespace qbhost::pd {
namespace {

// Gives the next request cpuSeconds of CPU beyond what the process has used so far.
void limitNextRequest(long long cpuSeconds) {
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    rlimit limit{};
    getrlimit(RLIMIT_CPU, &limit);
    // Whole seconds of user plus system time, plus one to round the dropped microseconds up; for
    // 2.7 s used and `cpuSeconds` 10, the soft limit becomes 3 + 10 = 13.
    const auto spent = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 1);
    limit.rlim_cur = spent + static_cast<rlim_t>(cpuSeconds);
    // The soft limit may not exceed the hard one, so it is clamped rather than letting `setrlimit`
    // refuse the change.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max)
        limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_CPU, &limit);
}

void limitAddressSpace(long long memoryMiB) {
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    // MiB to bytes, e.g. 512 << 20 = 536870912.
    const auto bytes = static_cast<rlim_t>(memoryMiB) << 20;
    // At or above a finite hard limit the soft limit is left as it was.
    if (limit.rlim_max == RLIM_INFINITY || bytes < limit.rlim_max) limit.rlim_cur = bytes;
    setrlimit(RLIMIT_AS, &limit);
}

}  // namespace

ReaderService::ReaderService() = default;
ReaderService::~ReaderService() = default;

const std::string& ReaderService::answer(std::string_view request, int fd) {
    wire::Reader fields(request);
    const auto kind = fields.get<wire::Request>();
    wire::Writer reply;
    // Without a document, work is written as 0 and the rebuild flag as false; after a failed Open
    // this always holds, since the old document was already dropped.
    const auto head = [&](const Error* error) {
        reply.put(error == nullptr)
            .put(static_cast<std::int64_t>(document_ ? document_->work() : 0))
            .put(document_ && document_->tableRebuilt());
        if (error != nullptr) reply.put(*error);
    };
    const auto noDocument = [&] {
        const Error error{ErrorKind::InvalidArgument, "the PDF reader has no document open"};
        head(&error);
    };

    switch (kind) {
        case wire::Request::Open: {
            // The previous document goes first, so any failure below leaves none open.
            document_.reset();
            const std::string name = fields.text();
            if (fd < 0) {
                const Error error{ErrorKind::FileUnreadable, name + ": no file was given"};
                head(&error);
                break;
            }
            Result<std::unique_ptr<PopplerDocument>> opened = PopplerDocument::open(fd, name);
            // `PopplerDocument::open` owns fd on success and failure alike; clearing it keeps the
            // close at the end from closing it a second time.
            fd = -1;
            if (!opened) {
                head(&opened.error());
                break;
            }
            document_ = std::move(opened).value();
            head(nullptr);
            reply.put(static_cast<std::int32_t>(document_->pageCount()));
            break;
        }
        case wire::Request::Words: {
            const auto page = fields.get<std::int32_t>();
            if (!document_) {
                noDocument();
                break;
            }
            Result<std::vector<Word>> words = document_->words(page);
            if (!words) {
                head(&words.error());
                break;
            }
            head(nullptr);
            reply.put(static_cast<std::uint32_t>(words->size()));
            for (const Word& word : *words) reply.put(word);
            break;
        }
        case wire::Request::Render: {
            const auto page = fields.get<std::int32_t>();
            const auto scale = fields.get<double>();
            if (!document_) {
                noDocument();
                break;
            }
            Result<wire::PageImage> image = document_->draw(page, scale);
            if (!image) {
                head(&image.error());
                break;
            }
            head(nullptr);
            reply.put(static_cast<std::int32_t>(image->width))
                .put(static_cast<std::int32_t>(image->height))
                .put(std::string_view(image->rgb));
            break;
        }
        // Close and any unrecognised kind both drop the document and answer ok.
        case wire::Request::Close:
        default:
            document_.reset();
            head(nullptr);
            break;
    }
    // A descriptor that came with a request other than Open, or with an Open that had no use for
    // it, is still the service's to close.
    if (fd >= 0) ::close(fd);
    // Kept in `reply_` so the returned reference stays valid until the next call.
    reply_ = reply.frame();
    return reply_;
}

int serveReader(int socket, const ReaderLimits& limits) {
    if (limits.memoryMiB > 0) limitAddressSpace(limits.memoryMiB);
    ReaderService service;
    std::string request;
    int fd = -1;
    while (wire::receiveFrame(socket, request, &fd)) {
        // Each request's allowance counts from the CPU already used, so earlier requests do not
        // eat into it.
        limitNextRequest(limits.cpuSeconds);
        try {
            // A failed send ends the loop with status 0, like a closed socket; running out of
            // memory, for instance under the address-space limit, exits with
            // `kReaderOutOfMemoryStatus` instead.
            if (!wire::sendFrame(socket, service.answer(request, fd))) return 0;
        } catch (const std::bad_alloc&) {
            return kReaderOutOfMemoryStatus;
        }
    }
    return 0;
}

Status InProcessReader::send(const std::string& frame, int passFd) {
    // A close-on-exec duplicate, because `answer` takes and closes the descriptor while the caller
    // keeps `passFd`; a failed duplicate yields -1 and is answered as no file given.
    const int fd = passFd < 0 ? -1 : fcntl(passFd, F_DUPFD_CLOEXEC, 0);
    const std::string& reply =
        service_.answer(std::string_view(frame).substr(sizeof(std::uint32_t)), fd);
    replies_.push_back(reply.substr(sizeof(std::uint32_t)));
    return {};
}

Result<std::string> InProcessReader::receive() {
    if (replies_.empty()) return Error{ErrorKind::InvalidArgument, "no request was sent"};
    std::string reply = std::move(replies_.front());
    replies_.pop_front();
    return reply;
}

}  // namespace qbhost::pd
