#include "text_reader.h"

#include <PDFDoc.h>
#include <Page.h>
#include <Stream.h>
#include <TextOutputDev.h>
#include <UnicodeMapFuncs.h>
#include <goo/gfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>
#include <optional>
#include <set>

#include "qbhost/pd/form_fields.h"
#include "qbhost/pd/page_budget.h"
#include "qbhost/pd/poppler_setup.h"

namespace qbhost::pd {
namespace {

std::string openFailure(const std::string& displayName, int popplerCode) {
    switch (popplerCode) {
        case errOpenFile:
            return displayName + ": cannot read the text: the file cannot be opened";
        case errEncrypted:
            return displayName + ": cannot read the text: the file needs a password";
        default:
            return displayName + ": cannot read the text: the file is damaged (error " +
                   std::to_string(popplerCode) + ")";
    }
}

// A document's base stream that counts what poppler reads from it: every object stored on its
// own and every stream is read through a sub-stream of it.
template <class Base>
class CountedStream : public Base {
  public:
    template <class... Args>
    explicit CountedStream(std::shared_ptr<TextWork> work, Args&&... args)
        : Base(std::forward<Args>(args)...), work_(std::move(work)) {}

    Stream* makeSubStream(Goffset start, bool limited, Goffset length, Object&& dict) override {
        work_->fetch_add(1, std::memory_order_relaxed);
        return Base::makeSubStream(start, limited, length, std::move(dict));
    }

  private:
    std::shared_ptr<TextWork> work_;
};

// poppler's file stream asks the system for 256 bytes at a time, some thirty times for a
// two-page file; a file up to this size is read whole, once, and the engine reads it in memory.
constexpr off_t kWholeFileBytes = 1 << 20;

// The whole file when it is that small and can be read; nullopt otherwise.
std::optional<std::string> smallFileBytes(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kWholeFileBytes)
        return std::nullopt;
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got =
            pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;  // the file stream reports what went wrong
        done += static_cast<size_t>(got);
    }
    return bytes;
}

// The opened document, its object table counted as work; the error names displayName. Its
// rebuilds of the object table count into rebuilds, which outlives it.
Result<std::unique_ptr<PDFDoc>> openDocument(BaseStream* stream, const std::string& displayName,
                                             TextWork& work, TableRebuilds& rebuilds) {
    auto doc = std::make_unique<PDFDoc>(stream, std::nullopt, std::nullopt, nullptr,
                                        rebuilds.callback());  // takes the stream
    if (!doc->isOk()) {
        work.fetch_add(doc->getXRef() ? doc->getXRef()->getNumObjects() : 0,
                       std::memory_order_relaxed);
        return Error{ErrorKind::Damaged, openFailure(displayName, doc->getErrorCode())};
    }
    boundFormFields(*doc, rebuilds);
    work.fetch_add(doc->getXRef()->getNumObjects(), std::memory_order_relaxed);
    return doc;
}

// The device space of TextOutputDev (72 dpi, y down, origin at the top-left of the CropBox as
// displayed, /Rotate applied) back to the page's default user space.
class DeviceToUser {
  public:
    DeviceToUser(const PDFRectangle& crop, int rotation) : crop_(crop), rotation_(rotation) {}

    Point point(double dx, double dy) const {
        switch (rotation_) {
            case 90:
                return {crop_.x1 + dy, crop_.y1 + dx};
            case 180:
                return {crop_.x2 - dx, crop_.y1 + dy};
            case 270:
                return {crop_.x2 - dy, crop_.y2 - dx};
            default:
                return {crop_.x1 + dx, crop_.y2 - dy};
        }
    }
    // The same map without its offset, for directions.
    Point direction(double dx, double dy) const {
        switch (rotation_) {
            case 90:
                return {dy, dx};
            case 180:
                return {-dx, dy};
            case 270:
                return {-dy, -dx};
            default:
                return {dx, -dy};
        }
    }

  private:
    PDFRectangle crop_;
    int rotation_;
};

// The word's box in user space: along the text it keeps poppler's extent (the glyphs' advance);
// across it runs from the baseline to one font size above it, on the side the glyphs stand.
Quad wordQuad(const TextWord& word, const DeviceToUser& toUser) {
    double xMin, yMin, xMax, yMax;
    word.getBBox(&xMin, &yMin, &xMax, &yMax);
    const Point a = toUser.point(xMin, yMin);
    const Point b = toUser.point(xMax, yMax);
    Rect box{std::min(a.h, b.h), std::min(a.v, b.v), std::max(a.h, b.h), std::max(a.v, b.v)};

    // poppler's rotation: 0 left to right, 1 top to bottom, 2 right to left, 3 bottom to top
    // (device space); the glyphs stand up, right, down or left of the baseline respectively.
    static constexpr double kUpX[4] = {0, 1, 0, -1};
    static constexpr double kUpY[4] = {-1, 0, 1, 0};
    const int rot = word.getRotation() & 3;
    const double base = word.getBaseline();
    const Point onBase = (rot % 2 == 0) ? toUser.point(xMin, base) : toUser.point(base, yMin);
    const Point up = toUser.direction(kUpX[rot], kUpY[rot]);
    const double size = word.getFontSize();
    if (up.v > 0.5) {
        box.bottom = onBase.v;
        box.top = onBase.v + size;
    } else if (up.v < -0.5) {
        box.top = onBase.v;
        box.bottom = onBase.v - size;
    } else if (up.h > 0.5) {
        box.left = onBase.h;
        box.right = onBase.h + size;
    } else {
        box.right = onBase.h;
        box.left = onBase.h - size;
    }
    return Quad{
        {box.left, box.top}, {box.right, box.top}, {box.left, box.bottom}, {box.right, box.bottom}};
}

// The word's text in UTF-8, as TextWord::getText gives it with poppler's default text
// encoding (UTF-8, which the host never changes), without the encoding's lookup by name under a
// lock and the string copy that getText costs for every word.
std::string wordText(const TextWord& word) {
    std::string text;
    text.reserve(static_cast<std::size_t>(word.getLength()));
    char utf8[8];
    for (int i = 0; i < word.getLength(); ++i)
        text.append(utf8, static_cast<std::size_t>(mapUTF8(*word.getChar(i), utf8, sizeof utf8)));
    return text;
}

}  // namespace

class TextReader::Impl {
  public:
    Impl(std::unique_ptr<GooFile> file, std::shared_ptr<const std::string> bytes,
         std::unique_ptr<TableRebuilds> rebuilds, std::unique_ptr<PDFDoc> doc,
         std::string displayName, std::shared_ptr<TextWork> work)
        : file_(std::move(file)),
          bytes_(std::move(bytes)),
          rebuilds_(std::move(rebuilds)),
          rebuildsCounted_(rebuilds_->count()),
          doc_(std::move(doc)),
          displayName_(std::move(displayName)),
          work_(std::move(work)) {}

    bool tableRebuilt() const { return rebuilds_->count() > 0; }
    const std::string& displayName() const { return displayName_; }

    int pageCount() const { return doc_->getNumPages(); }

    Result<std::vector<Word>> words(int pageIndex) {
        if (widgetsBounded_.insert(pageIndex).second)
            boundWidgetFields(*doc_, pageIndex + 1, *rebuilds_);
        Page* page = doc_->getPage(pageIndex + 1);
        if (!page) {
            return Error{ErrorKind::Damaged, displayName_ + ": page " +
                                                 std::to_string(pageIndex + 1) + " cannot be read"};
        }
        // A device per page: its words are freed right after use, while they are still in the
        // cache, rather than when the next page starts.
        // A rebuild of the object table while the page is drawn can change the form's fields
        // and the page's widgets: they are measured again before poppler builds them.
        PageBudget budget(*doc_->getXRef(), *rebuilds_,
                          [&] { boundFormAgain(*doc_, pageIndex + 1, *rebuilds_); });
        BudgetedDevice<TextOutputDev> output(budget, nullptr, false, 0, false, false);
        displayWithinBudget(*doc_, pageIndex + 1, output, 72, budget);
        countRebuiltTable();
        if (budget.spent()) {
            return Error{ErrorKind::PageUnread,
                         displayName_ + ": the text of page " + std::to_string(pageIndex + 1) +
                             " is not read: its content expands beyond " + budget.overrun()};
        }
        const std::unique_ptr<TextWordList> list = output.makeWordList();
        const DeviceToUser toUser(*page->getCropBox(), page->getRotate());

        std::vector<Word> words;
        words.reserve(list->getLength());
        for (int i = 0; i < list->getLength(); ++i) {
            const TextWord* word = list->get(i);
            const auto offset = static_cast<std::uint16_t>(
                std::min<int>(i, std::numeric_limits<std::uint16_t>::max()));
            words.push_back(Word{wordText(*word), {wordQuad(*word, toUser)}, offset});
        }
        return words;
    }

  private:
    // A table rebuilt since the last count: its entries are work done.
    void countRebuiltTable() {
        if (rebuilds_->count() == rebuildsCounted_) return;
        rebuildsCounted_ = rebuilds_->count();
        work_->fetch_add(doc_->getXRef()->getNumObjects(), std::memory_order_relaxed);
    }

    // What doc_'s stream reads, a file or memory, and what hears its rebuilds; declared first so
    // they outlive doc_.
    std::unique_ptr<GooFile> file_;
    std::shared_ptr<const std::string> bytes_;
    std::unique_ptr<TableRebuilds> rebuilds_;
    int rebuildsCounted_;
    std::unique_ptr<PDFDoc> doc_;
    std::string displayName_;
    std::shared_ptr<TextWork> work_;
    std::set<int> widgetsBounded_;  // pages whose widget fields were measured
};

TextReader::TextReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TextReader::~TextReader() = default;

Result<std::unique_ptr<TextReader>> TextReader::openFile(int fd, const std::string& displayName,
                                                         std::shared_ptr<TextWork> work) {
    ensurePopplerReady();
    if (std::optional<std::string> whole = smallFileBytes(fd)) {
        return openBytes(std::make_shared<const std::string>(std::move(*whole)), displayName,
                         std::move(work));
    }
    const int copy = dup(fd);
    std::unique_ptr<GooFile> file = copy < 0 ? nullptr : GooFile::open(copy);
    if (!file) {
        if (copy >= 0) close(copy);
        return Error{ErrorKind::FileUnreadable, openFailure(displayName, errOpenFile)};
    }
    auto* stream =
        new CountedStream<FileStream>(work, file.get(), 0, false, file->size(), Object(objNull));
    auto rebuilds = std::make_unique<TableRebuilds>();
    Result<std::unique_ptr<PDFDoc>> doc = openDocument(stream, displayName, *work, *rebuilds);
    if (!doc) return doc.error();
    return std::unique_ptr<TextReader>(new TextReader(
        std::make_unique<Impl>(std::move(file), nullptr, std::move(rebuilds),
                               std::move(doc).value(), displayName, std::move(work))));
}

Result<std::unique_ptr<TextReader>> TextReader::openBytes(std::shared_ptr<const std::string> bytes,
                                                          const std::string& displayName,
                                                          std::shared_ptr<TextWork> work) {
    ensurePopplerReady();
    auto* stream = new CountedStream<MemStream>(
        work, bytes->data(), 0, static_cast<Goffset>(bytes->size()), Object(objNull));
    auto rebuilds = std::make_unique<TableRebuilds>();
    Result<std::unique_ptr<PDFDoc>> doc = openDocument(stream, displayName, *work, *rebuilds);
    if (!doc) return doc.error();
    return std::unique_ptr<TextReader>(new TextReader(
        std::make_unique<Impl>(nullptr, std::move(bytes), std::move(rebuilds),
                               std::move(doc).value(), displayName, std::move(work))));
}

int TextReader::pageCount() const { return impl_->pageCount(); }

bool TextReader::tableRebuilt() const { return impl_->tableRebuilt(); }

Result<std::vector<Word>> TextReader::words(int pageIndex) {
    try {
        return impl_->words(pageIndex);
    } catch (const std::bad_alloc&) {
        return Error{ErrorKind::OutOfMemory, impl_->displayName() +
                                                 ": not enough memory to read the text of page " +
                                                 std::to_string(pageIndex + 1)};
    }
}

}  // namespace qbhost::pd
