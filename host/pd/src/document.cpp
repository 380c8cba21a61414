#include "qbhost/pd/document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <map>

#include "file_replace.h"
#include "outline_reader.h"
#include "outline_writer.h"
#include "text_reader.h"

namespace qbhost::pd {
namespace {

const char kNewDocumentName[] = "new document";

// A file that open() can hand to qpdf, or why not; keeps the messages in the user's terms.
std::optional<Error> checkReadable(const std::string& path) {
    const auto failure = [&](ErrorKind kind, const std::string& what) {
        return Error{kind, "cannot open " + path + ": " + what};
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return failure(ErrorKind::FileNotFound, "no such file");
        return failure(ErrorKind::FileUnreadable, std::strerror(errno));
    }
    struct stat info {};
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!regular) return failure(ErrorKind::FileUnreadable, "not a file");
    return std::nullopt;
}

Rect toRect(QPDFObjectHandle box) {
    const QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
    return Rect{std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx),
                std::max(r.lly, r.ury)};
}

Rect intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.bottom, b.bottom), std::min(a.right, b.right),
           std::min(a.top, b.top)};
    if (r.left > r.right || r.bottom > r.top) return b;  // no overlap: viewers fall back to media
    return r;
}

// /Rotate as viewers read it: a multiple of 90, normalised to 0..270; anything else is 0.
int normalisedRotation(QPDFObjectHandle rotate) {
    if (!rotate.isInteger()) return 0;
    const long long degrees = ((rotate.getIntValue() % 360) + 360) % 360;
    return degrees % 90 == 0 ? static_cast<int>(degrees) : 0;
}

std::string pageRangeText(long long first, long long last) {
    return first == last ? "page " + std::to_string(first + 1)
                         : "pages " + std::to_string(first + 1) + "-" + std::to_string(last + 1);
}

}  // namespace

class Document::Impl {
public:
    Impl(std::string path, std::shared_ptr<QPDF> pdf) : path(std::move(path)), pdf(std::move(pdf)) {}

    std::string displayName() const { return path.empty() ? kNewDocumentName : path; }

    Error qpdfFailure(const std::string& what, const std::exception& e) const {
        return Error{ErrorKind::Damaged, displayName() + ": " + what + " (" + e.what() + ")"};
    }

    // The text engine's view of the document: the file itself until the structure changes,
    // then the document as it would be written.
    Result<TextReader*> textReader() {
        if (text) return text.get();
        Result<std::unique_ptr<TextReader>> reader = Error{ErrorKind::Damaged, ""};
        if (!modified) {
            reader = TextReader::openFile(path, displayName());
        } else {
            try {
                QPDFWriter writer(*pdf);
                writer.setOutputMemory();
                writer.write();
                const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
                auto bytes = std::make_shared<const std::string>(
                    reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
                reader = TextReader::openBytes(std::move(bytes), displayName());
            } catch (const std::exception& e) {
                return qpdfFailure("cannot read the text", e);
            }
        }
        if (!reader) return reader.error();
        text = std::move(reader).value();
        return text.get();
    }

    void structureChanged() {
        modified = true;
        text.reset();
        outline.reset();
    }

    std::string path;
    std::shared_ptr<QPDF> pdf;
    std::vector<std::shared_ptr<Document>> sources;  // documents whose pages were copied in
    bool modified = false;
    std::unique_ptr<TextReader> text;
    std::shared_ptr<const OutlineItem> outline;
    std::shared_ptr<const OutlineNode> outlineNodes;
};

Document::Document(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Document::~Document() = default;

Result<std::shared_ptr<Document>> Document::open(const std::string& path) {
    if (auto unreadable = checkReadable(path)) return *unreadable;
    auto pdf = std::make_shared<QPDF>();
    pdf->setSuppressWarnings(true);
    try {
        pdf->processFile(path.c_str());
        if (pdf->getAllPages().empty()) {
            return Error{ErrorKind::Damaged, "cannot open " + path + ": the file has no pages"};
        }
    } catch (const QPDFExc& e) {
        if (e.getErrorCode() == qpdf_e_password) {
            return Error{ErrorKind::Encrypted,
                         "cannot open " + path + ": the file is protected by a password"};
        }
        return Error{ErrorKind::Damaged, "cannot open " + path +
                                             ": the file is damaged beyond repair (" +
                                             e.getMessageDetail() + ")"};
    } catch (const std::exception& e) {
        return Error{ErrorKind::Damaged, "cannot open " + path +
                                             ": the file is damaged beyond repair (" + e.what() +
                                             ")"};
    }
    return std::shared_ptr<Document>(new Document(std::make_unique<Impl>(path, std::move(pdf))));
}

std::shared_ptr<Document> Document::create() {
    auto pdf = std::make_shared<QPDF>();
    pdf->emptyPDF();
    auto document = std::shared_ptr<Document>(new Document(std::make_unique<Impl>("", pdf)));
    document->impl_->modified = true;
    return document;
}

const std::string& Document::path() const { return impl_->path; }

std::string Document::displayName() const { return impl_->displayName(); }

int Document::pageCount() const { return static_cast<int>(impl_->pdf->getAllPages().size()); }

Result<PageInfo> Document::page(int pageIndex) const {
    if (pageIndex < 0 || pageIndex >= pageCount()) {
        return Error{ErrorKind::NoSuchPage, displayName() + ": there is no page " +
                                                std::to_string(pageIndex + 1) + " (the document has " +
                                                std::to_string(pageCount()) + " pages)"};
    }
    try {
        QPDFPageObjectHelper page(impl_->pdf->getAllPages()[pageIndex]);
        PageInfo info;
        info.rotation = normalisedRotation(page.getAttribute("/Rotate", false));
        info.mediaBox = toRect(page.getMediaBox());
        info.cropBox = intersect(toRect(page.getCropBox()), info.mediaBox);
        return info;
    } catch (const std::exception& e) {
        return impl_->qpdfFailure("page " + std::to_string(pageIndex + 1) + " cannot be read", e);
    }
}

Result<std::vector<Word>> Document::words(int pageIndex) {
    if (pageIndex < 0 || pageIndex >= pageCount()) return std::vector<Word>{};
    Result<TextReader*> reader = impl_->textReader();
    if (!reader) return reader.error();
    if (pageIndex >= (*reader)->pageCount()) {
        return Error{ErrorKind::Damaged, displayName() + ": the text of page " +
                                             std::to_string(pageIndex + 1) + " cannot be read"};
    }
    return (*reader)->words(pageIndex);
}

Result<std::shared_ptr<const OutlineItem>> Document::outline() {
    if (impl_->outline) return impl_->outline;
    Result<OutlineNode> nodes = readOutline(*impl_->pdf, displayName());
    if (!nodes) return nodes.error();
    impl_->outline = std::make_shared<const OutlineItem>(toOutlineItem(*nodes, -1));
    impl_->outlineNodes = std::make_shared<const OutlineNode>(std::move(nodes).value());
    return impl_->outline;
}

Status Document::insertPages(InsertPosition position, const std::shared_ptr<Document>& source,
                             int firstPage, int count, bool keepBookmarks) {
    if (!source) return Error{ErrorKind::InvalidArgument, displayName() + ": no source document"};
    if (source.get() == this) {
        return Error{ErrorKind::InvalidArgument,
                     displayName() + ": a document cannot take pages from itself"};
    }
    const long long available = source->pageCount();
    const long long last =
        count < 0 ? available - 1 : static_cast<long long>(firstPage) + count - 1;
    const long long from = std::max<long long>(firstPage, 0);
    const long long to = std::min(last, available - 1);
    if (from > to) {
        return Error{ErrorKind::NoSuchPage,
                     source->displayName() + ": " + pageRangeText(firstPage, std::max<long long>(last, firstPage)) +
                         " to copy do not exist (the document has " + std::to_string(available) +
                         " pages)"};
    }

    QPDF& target = *impl_->pdf;
    std::map<int, QPDFObjectHandle> copies;  // source index -> copied page
    try {
        const std::vector<QPDFObjectHandle>& pages = source->impl_->pdf->getAllPages();
        if (position == InsertPosition::BeforeFirst) {
            for (long long i = to; i >= from; --i) target.addPage(pages[i], true);
            for (long long i = from; i <= to; ++i) copies[i] = target.getAllPages()[i - from];
        } else {
            const size_t before = target.getAllPages().size();
            for (long long i = from; i <= to; ++i) target.addPage(pages[i], false);
            for (long long i = from; i <= to; ++i) copies[i] = target.getAllPages()[before + i - from];
        }
    } catch (const std::exception& e) {
        impl_->structureChanged();
        return source->impl_->qpdfFailure("cannot copy " + pageRangeText(from, to), e);
    }
    impl_->sources.push_back(source);
    impl_->structureChanged();

    if (!keepBookmarks) return {};
    Result<std::shared_ptr<const OutlineItem>> sourceOutline = source->outline();
    if (!sourceOutline) {
        return Error{ErrorKind::BadOutline, "the pages were copied without bookmarks: " +
                                                sourceOutline.error().message};
    }
    try {
        appendCopiedBookmarks(target, *source->impl_->outlineNodes, copies);
    } catch (const std::exception& e) {
        return Error{ErrorKind::BadOutline, displayName() + ": the bookmarks of " +
                                                source->displayName() +
                                                " could not be copied (" + e.what() + ")"};
    }
    return {};
}

Status Document::save(const std::string& path) {
    if (pageCount() == 0) {
        return Error{ErrorKind::NoPages, "cannot save " + path + ": the document has no pages"};
    }
    QPDF& pdf = *impl_->pdf;
    return replaceFile(path, [&](FILE* file) -> std::string {
        try {
            QPDFWriter writer(pdf);
            writer.setOutputFile(path.c_str(), file, false);
            // Streams are written as they are: faster, and the source's own compression stays.
            writer.setCompressStreams(false);
            writer.setDecodeLevel(qpdf_dl_none);
            writer.write();
            return "";
        } catch (const std::exception& e) {
            return e.what();
        }
    });
}

}  // namespace qbhost::pd
