#include "poppler_document.h"

#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <splash/SplashBitmap.h>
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

#include "form_fields.h"
#include "page_budget.h"
#include "poppler_setup.h"

namespace qbhost::pd {
namespace {

std::string openFailure(const std::string& displayName, int popplerCode) {
    switch (popplerCode) {
        case errOpenFile:
            return displayName + ": the file cannot be opened";
        case errEncrypted:
            return displayName + ": the file needs a password";
        default:
            return displayName + ": the file is damaged (error " +
                   std::to_string(popplerCode) + ")";
    }
}

// A document's base stream that counts what poppler reads from it: every object stored on its
// own and every stream is read through a sub-stream of it.
template <class Base>
class CountedStream : public Base {
  public:
    template <class... Args>
    explicit CountedStream(long long& work, Args&&... args)
        : Base(std::forward<Args>(args)...), work_(work) {}

    Stream* makeSubStream(Goffset start, bool limited, Goffset length, Object&& dict) override {
        ++work_;
        return Base::makeSubStream(start, limited, length, std::move(dict));
    }

  private:
    long long& work_;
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
                                             long long& work, TableRebuilds& rebuilds) {
    auto doc = std::make_unique<PDFDoc>(stream, std::nullopt, std::nullopt, nullptr,
                                        rebuilds.callback());  // takes the stream
    if (!doc->isOk()) {
        work += doc->getXRef() ? doc->getXRef()->getNumObjects() : 0;
        return Error{ErrorKind::Damaged, openFailure(displayName, doc->getErrorCode())};
    }
    boundFormFields(*doc, rebuilds);
    work += doc->getXRef()->getNumObjects();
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

class PopplerDocument::Impl {
  public:
    Impl(std::unique_ptr<GooFile> file, std::string bytes, std::string displayName)
        : file_(std::move(file)), bytes_(std::move(bytes)), displayName_(std::move(displayName)) {}

    // Opens the document on what the constructor was given: the file, or its bytes.
    Status open() {
        BaseStream* stream =
            file_ ? static_cast<BaseStream*>(new CountedStream<FileStream>(
                        work_, file_.get(), 0, false, file_->size(), Object(objNull)))
                  : new CountedStream<MemStream>(work_, bytes_.data(), 0,
                                                 static_cast<Goffset>(bytes_.size()),
                                                 Object(objNull));
        Result<std::unique_ptr<PDFDoc>> doc = openDocument(stream, displayName_, work_, rebuilds_);
        if (!doc) return doc.error();
        doc_ = std::move(doc).value();
        rebuildsCounted_ = rebuilds_.count();
        return {};
    }

    bool tableRebuilt() const { return rebuilds_.count() > 0; }
    long long work() const { return work_; }
    int pageCount() const { return doc_->getNumPages(); }

    Result<std::vector<Word>> words(int pageIndex) {
        Result<Page*> page = pageToDisplay(pageIndex);
        if (!page) return page.error();
        // A device per page: its words are freed right after use, while they are still in the
        // cache, rather than when the next page starts.
        PageBudget budget = budgetFor(pageIndex);
        BudgetedDevice<TextDevice> output(budget, nullptr, false, 0, false, false);
        displayWithinBudget(*doc_, pageIndex + 1, output, 72, budget);
        countRebuiltTable();
        if (budget.spent()) {
            return Error{ErrorKind::PageUnread,
                         displayName_ + ": the text of page " + std::to_string(pageIndex + 1) +
                             " is not read: its content expands beyond " + budget.overrun()};
        }
        const std::unique_ptr<TextWordList> list = output.makeWordList();
        const DeviceToUser toUser(*(*page)->getCropBox(), (*page)->getRotate());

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

    Result<wire::PageImage> draw(int pageIndex, double scale) {
        Result<Page*> page = pageToDisplay(pageIndex);
        if (!page) return page.error();
        SplashColor paper = {255, 255, 255};
        PageBudget budget = budgetFor(pageIndex);
        BudgetedDevice<SplashOutputDev> output(budget, splashModeRGB8, 4, false, paper);
        output.setFontAntialias(true);
        output.setVectorAntialias(true);
        output.startDoc(doc_.get());
        displayWithinBudget(*doc_, pageIndex + 1, output, 72.0 * scale, budget);
        countRebuiltTable();
        if (budget.spent()) {
            return Error{ErrorKind::PageUnread,
                         displayName_ + ": page " + std::to_string(pageIndex + 1) +
                             " is not drawn: its content expands beyond " + budget.overrun() +
                             ", more than the viewer draws"};
        }
        SplashBitmap* bitmap = output.getBitmap();
        wire::PageImage image;
        if (bitmap == nullptr || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0) {
            return Error{ErrorKind::Damaged, displayName_ + ": drawing page " +
                                                 std::to_string(pageIndex + 1) + " failed"};
        }
        image.width = bitmap->getWidth();
        image.height = bitmap->getHeight();
        const auto rowBytes = static_cast<std::size_t>(image.width) * 3;
        image.rgb.reserve(rowBytes * static_cast<std::size_t>(image.height));
        const auto* rows = reinterpret_cast<const char*>(bitmap->getDataPtr());
        for (int y = 0; y < image.height; ++y)
            image.rgb.append(rows + static_cast<std::ptrdiff_t>(y) * bitmap->getRowSize(), rowBytes);
        return image;
    }

  private:
    // A text device that leaves shadings undrawn: they hold no text, and poppler's own
    // subdivision of a shading costs in proportion to what the file declares.
    class TextDevice : public TextOutputDev {
      public:
        using TextOutputDev::TextOutputDev;
        bool useShadedFills(int) override { return true; }
        bool functionShadedFill(GfxState*, GfxFunctionShading*) override { return true; }
        bool axialShadedFill(GfxState*, GfxAxialShading*, double, double) override { return true; }
        bool radialShadedFill(GfxState*, GfxRadialShading*, double, double) override {
            return true;
        }
        bool gouraudTriangleShadedFill(GfxState*, GfxGouraudTriangleShading*) override {
            return true;
        }
        bool patchMeshShadedFill(GfxState*, GfxPatchMeshShading*) override { return true; }
    };

    // The page, its widget fields measured before poppler first reads its annotations.
    Result<Page*> pageToDisplay(int pageIndex) {
        if (widgetsBounded_.insert(pageIndex).second)
            boundWidgetFields(*doc_, pageIndex + 1, rebuilds_);
        Page* page = pageIndex >= 0 && pageIndex < pageCount() ? doc_->getPage(pageIndex + 1)
                                                                : nullptr;
        if (!page) {
            return Error{ErrorKind::Damaged, displayName_ + ": page " +
                                                 std::to_string(pageIndex + 1) + " cannot be read"};
        }
        return page;
    }

    // A rebuild of the object table while the page is drawn can change the form's fields and
    // the page's widgets: they are measured again before poppler builds them.
    PageBudget budgetFor(int pageIndex) {
        return PageBudget(*doc_->getXRef(), rebuilds_,
                          [this, pageIndex] { boundFormAgain(*doc_, pageIndex + 1, rebuilds_); });
    }

    // A table rebuilt since the last count: its entries are work done.
    void countRebuiltTable() {
        if (rebuilds_.count() == rebuildsCounted_) return;
        rebuildsCounted_ = rebuilds_.count();
        work_ += doc_->getXRef()->getNumObjects();
    }

    // What doc_'s stream reads, a file or memory, and what hears its rebuilds; declared first so
    // they outlive doc_.
    std::unique_ptr<GooFile> file_;
    std::string bytes_;
    TableRebuilds rebuilds_;
    long long work_ = 0;
    int rebuildsCounted_ = 0;
    std::unique_ptr<PDFDoc> doc_;
    std::string displayName_;
    std::set<int> widgetsBounded_;  // pages whose widget fields were measured
};

PopplerDocument::PopplerDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PopplerDocument::~PopplerDocument() = default;

Result<std::unique_ptr<PopplerDocument>> PopplerDocument::open(int fd,
                                                               const std::string& displayName) {
    ensurePopplerReady();
    std::unique_ptr<Impl> impl;
    if (std::optional<std::string> whole = smallFileBytes(fd)) {
        ::close(fd);
        impl = std::make_unique<Impl>(nullptr, std::move(*whole), displayName);
    } else {
        std::unique_ptr<GooFile> file = GooFile::open(fd);  // takes fd
        if (!file) {
            ::close(fd);
            return Error{ErrorKind::FileUnreadable, openFailure(displayName, errOpenFile)};
        }
        impl = std::make_unique<Impl>(std::move(file), std::string(), displayName);
    }
    if (Status opened = impl->open(); !opened) return opened.error();
    return std::unique_ptr<PopplerDocument>(new PopplerDocument(std::move(impl)));
}

int PopplerDocument::pageCount() const { return impl_->pageCount(); }
bool PopplerDocument::tableRebuilt() const { return impl_->tableRebuilt(); }
long long PopplerDocument::work() const { return impl_->work(); }
Result<std::vector<Word>> PopplerDocument::words(int pageIndex) { return impl_->words(pageIndex); }
Result<wire::PageImage> PopplerDocument::draw(int pageIndex, double scale) {
    return impl_->draw(pageIndex, scale);
}

}  // namespace qbhost::pd
