#include "qbhost/pd/document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <map>
#include <new>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <thread>

#include "checked_output.h"
#include "copy_cost.h"
#include "descriptor_input.h"
#include "file_replace.h"
#include "form_copy.h"
#include "object_headers.h"
#include "outline_reader.h"
#include "outline_writer.h"
#include "page_tree_depth.h"
#include "qbhost/pd/page_reader.h"
#include "qbhost/pd/reader_budgets.h"

namespace qbhost::pd {
namespace {

const char kNewDocumentName[] = "new document";
// Pages read ahead of the one last asked for (see page_reader.h); the requests go out in bursts
// of three quarters of the window.
constexpr int kReadAheadWindow = 64;
// Object numbers up to this stay within reason whatever the file's size: the text engine keeps a
// table entry (some 40 bytes) for every number up to the highest one named.
constexpr long long kObjectNumbersAlwaysInProportion = 1000000;

// The file opened for reading, or why it cannot be; keeps the messages in the user's terms.
Result<int> openForReading(const std::string& path, FileIdentity& identity) {
    const auto failure = [&](ErrorKind kind, const std::string& what) {
        return Error{kind, "cannot open " + path + ": " + what};
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return failure(ErrorKind::FileNotFound, "no such file");
        return failure(ErrorKind::FileUnreadable, std::strerror(errno));
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return failure(ErrorKind::FileUnreadable, "not a file");
    }
    identity = FileIdentity{info.st_dev, info.st_ino};
    return fd;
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

// Whether the file fd names object numbers far beyond what its size can hold (one object a
// byte): in its cross-reference table, in the trailer's /Size, or in an object header of its
// body that no table holds (poppler would size its table by it were it ever to rebuild it).
bool objectNumbersOutOfProportion(QPDF& pdf, int fd, long long fileSize) {
    const long long limit = std::max(kObjectNumbersAlwaysInProportion, fileSize);
    const std::map<QPDFObjGen, QPDFXRefEntry> table = pdf.getXRefTable();
    if (!table.empty() && table.rbegin()->first.getObj() > limit) return true;
    QPDFObjectHandle size = pdf.getTrailer().getKey("/Size");
    if (size.isInteger() && size.getIntValue() > limit) return true;
    return headerNamesObjectAbove(fd, limit);
}

// Takes out the pages a failed copy added, so that the document is as it was. The last added
// page goes first, so that no page is moved more than the pages that stay.
void removeAddedPages(QPDF& target, InsertPosition position, size_t pagesBefore) {
    try {
        while (target.getAllPages().size() > pagesBefore) {
            const auto& pages = target.getAllPages();
            const size_t added = pages.size() - pagesBefore;
            target.removePage(position == InsertPosition::BeforeFirst ? pages[added - 1]
                                                                      : pages.back());
        }
    } catch (const std::exception&) {
        // The copy's own error is the one to report.
    }
}

// Makes the writer declare at least the PDF version of `source`, whose pages the document holds:
// its header's version with its extension level, and its catalog's /Version when that is later.
void declareVersionOf(QPDF& source, QPDFWriter& writer) {
    writer.setMinimumPDFVersion(source.getPDFVersion(), source.getExtensionLevel());
    QPDFObjectHandle catalogVersion = source.getRoot().getKey("/Version");
    if (!catalogVersion.isName()) return;
    const std::string version = catalogVersion.getName().substr(1);
    const bool plain = version.size() == 3 &&
                       std::isdigit(static_cast<unsigned char>(version[0])) && version[1] == '.' &&
                       std::isdigit(static_cast<unsigned char>(version[2]));
    if (plain) writer.setMinimumPDFVersion(version);
}

}  // namespace

class Document::Impl {
  public:
    Impl(std::string path, int fd, std::shared_ptr<QPDF> pdf)
        : path(std::move(path)), fd(fd), pdf(std::move(pdf)) {}
    ~Impl() {
        text.reset();  // before the file it reads
        if (fd >= 0) ::close(fd);
    }

    std::string displayName() const { return path.empty() ? kNewDocumentName : path; }

    // The opened file's size and modification time, to notice a file changed under the reader
    // (cut short, rewritten in place): its text then no longer matches the structure read.
    struct FileState {
        off_t size = 0;
        timespec modified{};
    };
    static std::optional<FileState> stateOf(int fd) {
        struct stat info {};
        if (fd < 0 || fstat(fd, &info) != 0) return std::nullopt;
        return FileState{info.st_size, info.st_mtim};
    }
    bool fileChanged() const {
        if (!opened) return false;
        const std::optional<FileState> now = stateOf(fd);
        return !now || now->size != opened->size ||
               now->modified.tv_sec != opened->modified.tv_sec ||
               now->modified.tv_nsec != opened->modified.tv_nsec;
    }

    Error qpdfFailure(const std::string& what, const std::exception& e) const {
        return Error{ErrorKind::Damaged, displayName() + ": " + what + " (" + e.what() + ")"};
    }

    // The text engine's view of the document: the file itself until the structure changes,
    // then the document as it would be written.
    Result<PageReader*> textReader() {
        if (!text) {
            Result<std::unique_ptr<PageReader>> reader = openPageReader();
            if (!reader) return reader.error();
            text = std::move(reader).value();
            if (readsRebuiltFile()) return textReader();
        }
        return text.get();
    }

    // When poppler had to rebuild the object table of the file itself, the reader is dropped:
    // the text engine reads qpdf's rewrite from then on, as for a file qpdf mended.
    bool readsRebuiltFile() {
        if (!text || modified || mended || !text->tableRebuilt()) return false;
        mended = true;
        text.reset();
        return true;
    }

    // The file itself while it is sound and unchanged; otherwise the document as qpdf writes it
    // (written once and kept for every reader of this document): a file that qpdf had to mend
    // reaches the text engine with qpdf's repairs, its objects renumbered from 1 and its page
    // tree as qpdf reads it, so the engine neither rebuilds its tables nor walks a broken tree.
    Result<std::unique_ptr<PageReader>> openPageReader() {
        if (!modified && !mended) return PageReader::openFile(fd, displayName(), textWork);
        Result<std::shared_ptr<const std::string>> bytes = rewrite();
        if (!bytes) return bytes.error();
        return PageReader::openBytes(**bytes, displayName(), textWork);
    }

    // The document as qpdf writes it, written once and kept until its structure changes; what
    // fails is named as a failure to read the text, the rewrite's first reader.
    Result<std::shared_ptr<const std::string>> rewrite() {
        if (!textBytes) {
            try {
                QPDFWriter writer(*pdf);
                writer.setOutputMemory();
                if (!modified) {  // unchanged streams go as they are
                    writer.setCompressStreams(false);
                    writer.setDecodeLevel(qpdf_dl_none);
                }
                writer.write();
                const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
                textBytes = std::make_shared<const std::string>(
                    reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
            } catch (const std::exception& e) {
                return qpdfFailure("cannot read the text", e);
            }
        }
        return textBytes;
    }

    // Once a page of the file itself is read: the reader reads the following pages ahead.
    void startReadAhead() {
        if (modified || !readAheadOn || fd < 0 || !text) return;
        if (text->pageCount() >= Document::kReadAheadMinPages) text->setReadAhead(kReadAheadWindow);
    }

    void structureChanged() {
        modified = true;
        pageInfos.clear();
        text.reset();
        textBytes.reset();
        outline.reset();
        form.reset();
    }

    // As a source of copies: counts what copying pages takes, and whether their form fields come
    // along (withForm); the refusal naming the file and the range when the copy would take more
    // than kMaxCopyCost. The copy's own road is taken first: inherited attributes go to the pages.
    Status countCopy(const std::vector<QPDFObjectHandle>& pages, const std::string& range,
                     bool& withForm) {
        const auto refusal = [&](const std::string& why) {
            return Error{ErrorKind::BeyondBound,
                         displayName() + ": cannot copy " + range + ": " + why};
        };
        if (!objectStreams) objectStreams = std::make_unique<ObjectStreams>(*pdf, kMaxCopyCost);
        if (std::optional<int> stream = objectStreams->beyondLimit()) {
            return refusal("reading its object stream " + std::to_string(*stream) +
                           " would make more than " + std::to_string(kMaxCopyCost) + " objects");
        }
        pdf->pushInheritedAttributesToPage();
        CopyCost cost(*objectStreams, kMaxCopyCost);
        bool within = true;
        for (const QPDFObjectHandle& page : pages) within = within && cost.add(page, true);
        withForm = within && holdsFormWidgets(*pdf, pages);
        if (withForm) {
            within = cost.add(pdf->getRoot().getKey("/AcroForm").getKey("/DR"), false) &&
                     (form || cost.addWork(annotationsOfAllPages(*pdf)));
        }
        if (within) return {};
        return refusal("the copy would make more than " + std::to_string(kMaxCopyCost) +
                       " objects (what the pages lead to: objects, array items, dictionary "
                       "entries, the objects of the object streams to read)");
    }

    // The source's bookmarks that lead into the copied pages (source index -> copy), after this
    // document's own.
    Status appendBookmarksOf(Document& source, const std::map<int, QPDFObjectHandle>& copies) {
        Result<std::shared_ptr<const OutlineItem>> sourceOutline = source.outline();
        if (!sourceOutline) {
            return Error{ErrorKind::BadOutline, "the pages were copied without bookmarks: " +
                                                    sourceOutline.error().message};
        }
        try {
            appendCopiedBookmarks(*pdf, *source.impl_->outlineNodes, copies);
        } catch (const std::exception& e) {
            return Error{ErrorKind::BadOutline, displayName() + ": the bookmarks of " +
                                                    source.displayName() +
                                                    " could not be copied (" + e.what() + ")"};
        }
        return {};
    }

    // The form helper of this document as a source of copies, made once.
    QPDFAcroFormDocumentHelper& sourceForm() {
        if (!form) form = std::make_unique<QPDFAcroFormDocumentHelper>(*pdf);
        return *form;
    }

    std::string path;
    std::optional<FileIdentity> identity;  // of the opened file
    std::optional<FileState> opened;       // of the opened file, when it was opened
    int fd;  // the opened file, read by qpdf and the text engine alike; -1 for a new document
    std::shared_ptr<QPDF> pdf;
    std::vector<std::shared_ptr<Document>> sources;  // documents whose pages were copied in
    bool modified = false;
    // qpdf warned while reading the file's structure, its object numbers are out of proportion
    // to its size, or poppler rebuilt its object table: the text engine reads qpdf's rewrite
    // (textBytes) instead.
    bool mended = false;
    std::shared_ptr<const std::string> textBytes;
    std::shared_ptr<TextWork> textWork = std::make_shared<TextWork>(0);
    std::unique_ptr<PageReader> text;
    std::shared_ptr<const OutlineItem> outline;
    std::shared_ptr<const OutlineNode> outlineNodes;
    // The pages' rotation and boxes as read, until the structure changes: the plug-in asks for
    // the rotation of the page in view before every page it scans, and each reading walks the
    // page tree up for the inherited attributes.
    std::map<int, PageInfo> pageInfos;
    bool readAheadOn = Document::readAheadByDefault();
    // Kept while pages are copied out of the document: which object streams a copy met, and
    // the form's index of fields and widgets.
    std::unique_ptr<ObjectStreams> objectStreams;
    std::unique_ptr<QPDFAcroFormDocumentHelper> form;
};

Document::Document(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Document::~Document() = default;

std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

Result<std::shared_ptr<Document>> Document::open(const std::string& path) {
    FileIdentity identity;
    Result<int> fd = openForReading(path, identity);
    if (!fd) return fd.error();
    // Owns the file from here on, also when opening fails.
    auto impl = std::make_unique<Impl>(path, *fd, std::make_shared<QPDF>());
    impl->identity = identity;
    impl->opened = Impl::stateOf(*fd);
    const auto damaged = [&](const std::string& detail) {
        return Error{
            ErrorKind::Damaged,
            "cannot open " + path + ": the file is damaged beyond repair (" + detail + ")"};
    };
    QPDF& pdf = *impl->pdf;
    pdf.setSuppressWarnings(true);
    try {
        auto input = std::make_shared<DescriptorInput>(*fd, path);
        if (!input->isOpen()) {
            return Error{ErrorKind::FileUnreadable,
                         "cannot open " + path + ": " + std::strerror(errno)};
        }
        pdf.processInputSource(input);
        if (pageTreeDepth(pdf) > kMaxPageTreeDepth) {
            return Error{ErrorKind::Damaged,
                         "cannot open " + path + ": its page tree is nested more than " +
                             std::to_string(kMaxPageTreeDepth) + " levels deep"};
        }
        if (pdf.getAllPages().empty()) {
            return Error{ErrorKind::Damaged, "cannot open " + path + ": the file has no pages"};
        }
        struct stat info {};
        impl->mended = pdf.anyWarnings() || fstat(*fd, &info) != 0 ||
                       objectNumbersOutOfProportion(pdf, *fd, info.st_size);
    } catch (const QPDFExc& e) {
        if (e.getErrorCode() == qpdf_e_password) {
            return Error{ErrorKind::Encrypted,
                         "cannot open " + path + ": the file is protected by a password"};
        }
        return damaged(e.getMessageDetail());
    } catch (const std::exception& e) {
        return damaged(e.what());
    }
    return std::shared_ptr<Document>(new Document(std::move(impl)));
}

std::shared_ptr<Document> Document::create() {
    auto pdf = std::make_shared<QPDF>();
    pdf->emptyPDF();
    // As for an opened document: qpdf's notes while pages and forms are copied in (a widget not
    // yet in the form that it is being added to) are no messages of the host's.
    pdf->setSuppressWarnings(true);
    auto document = std::shared_ptr<Document>(new Document(std::make_unique<Impl>("", -1, pdf)));
    document->impl_->modified = true;
    return document;
}

const std::string& Document::path() const { return impl_->path; }

std::string Document::displayName() const { return impl_->displayName(); }

std::optional<FileIdentity> Document::fileIdentity() const { return impl_->identity; }

int Document::pageCount() const { return static_cast<int>(impl_->pdf->getAllPages().size()); }

Result<PageInfo> Document::page(int pageIndex) const {
    if (pageIndex < 0 || pageIndex >= pageCount()) {
        return Error{ErrorKind::NoSuchPage,
                     displayName() + ": there is no page " + std::to_string(pageIndex + 1) +
                         " (the document has " + std::to_string(pageCount()) + " pages)"};
    }
    if (const auto known = impl_->pageInfos.find(pageIndex); known != impl_->pageInfos.end())
        return known->second;
    try {
        QPDFPageObjectHelper page(impl_->pdf->getAllPages()[pageIndex]);
        PageInfo info;
        info.rotation = normalisedRotation(page.getAttribute("/Rotate", false));
        info.mediaBox = toRect(page.getMediaBox());
        info.cropBox = intersect(toRect(page.getCropBox()), info.mediaBox);
        impl_->pageInfos.emplace(pageIndex, info);
        return info;
    } catch (const std::exception& e) {
        return impl_->qpdfFailure("page " + std::to_string(pageIndex + 1) + " cannot be read", e);
    }
}

Result<std::vector<Word>> Document::words(int pageIndex) {
    if (pageIndex < 0 || pageIndex >= pageCount()) return std::vector<Word>{};
    const auto unreadable = [&](const std::string& why = "") {
        return Error{ErrorKind::Damaged, displayName() + ": the text of page " +
                                             std::to_string(pageIndex + 1) + " cannot be read" +
                                             why};
    };
    if (impl_->fileChanged()) {
        impl_->text.reset();
        return unreadable(" (the file changed since it was opened)");
    }
    Result<PageReader*> reader = impl_->textReader();
    if (!reader) return reader.error();
    if (pageIndex >= (*reader)->pageCount()) return unreadable();
    Result<std::vector<Word>> words = (*reader)->words(pageIndex);
    impl_->readsRebuiltFile();
    impl_->startReadAhead();
    return words;
}

long long Document::textWork() const { return impl_->textWork->load(); }

Result<std::shared_ptr<const std::string>> Document::bytesToDraw() {
    if (!impl_->mended) return std::shared_ptr<const std::string>();
    return impl_->rewrite();
}

void Document::setReadAhead(bool on) {
    impl_->readAheadOn = on;
    if (impl_->text && !on) impl_->text->setReadAhead(0);
}

bool Document::readAheadByDefault() {
    // Asked for every document (each output of a split is one): the count is read once.
    static const bool severalCores = std::thread::hardware_concurrency() > 1;
    return severalCores;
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
    if (last < firstPage) {
        return Error{ErrorKind::NoSuchPage,
                     source->displayName() + ": no pages to copy (an empty range)"};
    }
    if (from > to) {
        return Error{ErrorKind::NoSuchPage,
                     source->displayName() + ": cannot copy " + pageRangeText(firstPage, last) +
                         ": the document has " + std::to_string(available) + " pages"};
    }

    QPDF& target = *impl_->pdf;
    const size_t pagesBefore = target.getAllPages().size();
    std::map<int, QPDFObjectHandle> copies;  // source index -> copied page
    std::string formError;
    try {
        const std::vector<QPDFObjectHandle>& pages = source->impl_->pdf->getAllPages();
        const std::vector<QPDFObjectHandle> range(pages.begin() + from, pages.begin() + to + 1);
        bool withForm = false;
        if (Status counted = source->impl_->countCopy(range, pageRangeText(from, to), withForm);
            !counted) {
            return counted;
        }
        if (position == InsertPosition::BeforeFirst && pagesBefore > 0) {
            // In order before the page that was first: each insert at the front would move
            // every page after it, which makes a long range quadratic.
            const QPDFObjectHandle firstBefore = target.getAllPages().front();
            for (long long i = from; i <= to; ++i) target.addPageAt(pages[i], true, firstBefore);
            for (long long i = from; i <= to; ++i) copies[i] = target.getAllPages()[i - from];
        } else {  // after the last page, which for a document without pages is also the front
            for (long long i = from; i <= to; ++i) target.addPage(pages[i], false);
            for (long long i = from; i <= to; ++i) {
                copies[i] = target.getAllPages()[pagesBefore + i - from];
            }
        }
        if (withForm) {
            std::vector<CopiedPage> copied;
            for (const auto& [index, copy] : copies) copied.push_back({pages[index], copy});
            try {
                carryFormFields(target, *source->impl_->pdf, source->impl_->sourceForm(), copied);
            } catch (const std::bad_alloc&) {
                throw;
            } catch (const std::exception& e) {
                formError = e.what();
            }
        }
    } catch (const std::bad_alloc&) {
        removeAddedPages(target, position, pagesBefore);
        return Error{
            ErrorKind::OutOfMemory,
            source->displayName() + ": not enough memory to copy " + pageRangeText(from, to)};
    } catch (const std::exception& e) {
        removeAddedPages(target, position, pagesBefore);
        return source->impl_->qpdfFailure("cannot copy " + pageRangeText(from, to), e);
    }
    impl_->sources.push_back(source);
    impl_->structureChanged();

    if (keepBookmarks) {
        if (Status bookmarks = impl_->appendBookmarksOf(*source, copies); !bookmarks)
            return bookmarks;
    }
    if (!formError.empty()) {
        return Error{ErrorKind::Damaged, displayName() + ": the form fields of " +
                                             source->displayName() + " could not be copied (" +
                                             formError + ")"};
    }
    return {};
}

Status Document::save(const std::string& path) {
    if (pageCount() == 0) {
        return Error{ErrorKind::NoPages, "cannot save " + path + ": the document has no pages"};
    }
    QPDF& pdf = *impl_->pdf;
    return replaceFile(path, [&](int fd) -> std::string {
        try {
            CheckedFileOutput output(fd);
            QPDFWriter writer(pdf);
            writer.setOutputPipeline(&output);
            // Streams are written as they are: faster, and the source's own compression stays.
            writer.setCompressStreams(false);
            writer.setDecodeLevel(qpdf_dl_none);
            for (const std::shared_ptr<Document>& source : impl_->sources)
                declareVersionOf(*source->impl_->pdf, writer);
            writer.write();
            output.flush();
            return "";
        } catch (const std::bad_alloc&) {
            return "not enough memory to write it";
        } catch (const std::exception& e) {
            return e.what();
        }
    });
}

}  // namespace qbhost::pd
