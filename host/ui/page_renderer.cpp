/*
 * Turns a page of a file into a QImage by keeping one qbhost::pd::PageReader per path in
 * documents_ and asking it to draw. Render calls Load, which returns the cached reader or opens a
 * new one from the given bytes or from a file descriptor. Render then checks the page range and
 * the undrawn_ memo before drawing. A draw that fails with PageUnread is remembered with its
 * message, so the same path and page fail at once next time. Forget drops both the reader and
 * those memos for a path. Every failure gives a null QImage and a message in error.
 */
#include "ui/page_renderer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "qbhost/pd/page_reader.h"

namespace qbviewer {

PageRenderer::PageRenderer() = default;
PageRenderer::~PageRenderer() = default;

qbhost::pd::PageReader* PageRenderer::Load(const std::string& path,
                                           const std::shared_ptr<const std::string>& bytes,
                                           std::string& error) {
    // A path already loaded returns its reader even when different bytes are passed now, so bytes
    // only matter on the first load of a path.
    auto found = documents_.find(path);
    if (found != documents_.end()) return found->second.get();
    auto work = std::make_shared<qbhost::pd::TextWork>(0);
    // Starts as a FileUnreadable error so the variable holds a value before either branch assigns
    // the real result.
    qbhost::pd::Result<std::unique_ptr<qbhost::pd::PageReader>> reader =
        qbhost::pd::Error{qbhost::pd::ErrorKind::FileUnreadable, ""};
    if (bytes) {
        reader = qbhost::pd::PageReader::openBytes(*bytes, path, work);
    } else {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = "cannot render '" + path + "': " + std::strerror(errno);
            return nullptr;
        }
        // fd is closed right after openFile returns, whether the open succeeded or failed.
        reader = qbhost::pd::PageReader::openFile(fd, path, work);
        ::close(fd);
    }
    if (!reader) {
        // The reader's message names the file first.
        const std::string& message = reader.error().message;
        // The reader's own file prefix is stripped so the file is not named twice: with path
        // /a.pdf and message "/a.pdf: bad header" the error reads "cannot render '/a.pdf': bad
        // header".
        const std::string named = path + ": ";
        error = "cannot render '" + path + "': " +
                (message.starts_with(named) ? message.substr(named.size()) : message);
        return nullptr;
    }
    // Only a successful open is stored, so a path that failed is tried again on the next call.
    return documents_.emplace(path, std::move(reader).value()).first->second.get();
}

QImage PageRenderer::Render(const std::string& path, int page, double scale, std::string& error,
                            std::shared_ptr<const std::string> bytes) {
    qbhost::pd::PageReader* reader = Load(path, bytes, error);
    if (reader == nullptr) return {};
    // page is 0-based but the message counts from 1: asking for index 3 of a 3-page file reports
    // "page 4".
    if (page < 0 || page >= reader->pageCount()) {
        error = "cannot render page " + std::to_string(page + 1) + " of '" + path + "'";
        return {};
    }
    // A page already known as undrawn answers its stored message without asking the reader again.
    if (auto known = undrawn_.find({path, page}); known != undrawn_.end()) {
        error = known->second;
        return {};
    }
    // drawn holds packed RGB rows, 3 bytes per pixel; the QImage below wraps them without copying,
    // and convertToFormat makes an RGB32 copy before drawn goes out of scope.
    qbhost::pd::Result<qbhost::pd::wire::PageImage> drawn = reader->draw(page, scale);
    if (!drawn) {
        error = drawn.error().message;  // names the file and the page
        // Only PageUnread is remembered; any other draw failure is tried again on the next Render.
        if (drawn.error().kind == qbhost::pd::ErrorKind::PageUnread)
            undrawn_.emplace(std::make_pair(path, page), error);
        return {};
    }
    // The reply's rows stay the reply's; the converted image owns its own.
    return QImage(reinterpret_cast<const uchar*>(drawn->rgb.data()), drawn->width, drawn->height,
                  drawn->width * 3, QImage::Format_RGB888)
        .convertToFormat(QImage::Format_RGB32);
}

void PageRenderer::Forget(const std::string& path) {
    documents_.erase(path);
    // undrawn_ keys are (path, page), so every page of the forgotten path is dropped and a
    // reopened file is asked afresh.
    std::erase_if(undrawn_, [&](const auto& entry) { return entry.first.first == path; });
}

}  // namespace qbviewer
