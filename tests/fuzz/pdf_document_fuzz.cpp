// Fuzz target: the host's PDF documents on any bytes as a file. Opens it as the viewer does,
// reads the page count, the boxes and the words of every page, and walks the whole bookmark
// tree with each entry's destination. The PDF reader's requests are answered in this process
// (by the reader process's own service), so that the fuzzer sees poppler's coverage. Opening and reading may fail with an error; they must not
// crash, hang, make a memory error, or answer values that break their own contract.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "qbhost/pd/document.h"
#include "reader_service.h"

namespace {

using namespace qbhost::pd;

bool Normalised(const Rect& box) { return !(box.left > box.right) && !(box.bottom > box.top); }

void CheckWords(const std::vector<Word>& words, int page) {
    for (const Word& word : words) {
        if (word.quads.empty())
            qbfuzz::Fail("a word of page " + std::to_string(page) + " has no quad");
        for (const Quad& quad : word.quads)
            if (quad.bottomLeft.h > quad.topRight.h || quad.bottomLeft.v > quad.topRight.v)
                qbfuzz::Fail("a word's quad on page " + std::to_string(page) +
                             " is not normalised");
    }
}

// Depth-first without recursion, as deep as the tree the reader accepted.
void WalkOutline(const OutlineItem& root, int pageCount) {
    std::vector<const OutlineItem*> pending{&root};
    while (!pending.empty()) {
        const OutlineItem* item = pending.back();
        pending.pop_back();
        if (item->destinationPage.ok() &&
            (*item->destinationPage < 0 || *item->destinationPage >= pageCount))
            qbfuzz::Fail("a bookmark leads to page " + std::to_string(*item->destinationPage) +
                         " of " + std::to_string(pageCount));
        for (const OutlineItem& child : item->children) {
            if (child.level != item->level + 1)
                qbfuzz::Fail("a bookmark's level is not its parent's plus one");
            pending.push_back(&child);
        }
    }
}

// The input as a file without touching the disk.
class MemoryFile {
  public:
    MemoryFile(const std::uint8_t* data, std::size_t size)
        : fd_(memfd_create("input.pdf", MFD_CLOEXEC)) {
        if (fd_ < 0 || write(fd_, data, size) != static_cast<ssize_t>(size))
            qbfuzz::Fail("cannot hold the input in memory");
    }
    ~MemoryFile() { close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

  private:
    int fd_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qbfuzz::PrepareProcess();
    qbhost::pd::setReaderChannelSource(
        [] { return std::make_unique<qbhost::pd::InProcessReader>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MemoryFile file(data, size);
    Result<std::shared_ptr<Document>> opened = Document::open(file.path());
    if (!opened) return 0;
    Document& document = **opened;
    document.setReadAhead(false);  // one thread: every run of an input takes the same path

    const int pageCount = document.pageCount();
    if (pageCount <= 0) qbfuzz::Fail("an opened document has no pages");
    for (int page = 0; page < pageCount; ++page) {
        Result<PageInfo> info = document.page(page);  // a damaged page may fail, and only fail
        if (info && !(Normalised(info->mediaBox) && Normalised(info->cropBox)))
            qbfuzz::Fail("page " + std::to_string(page) + " has a box that is not normalised");
        Result<std::vector<Word>> words = document.words(page);
        if (words) CheckWords(*words, page);
    }
    Result<std::vector<Word>> pastTheEnd = document.words(pageCount);
    if (!pastTheEnd || !pastTheEnd->empty())
        qbfuzz::Fail("the page after the last is not empty of words");

    Result<std::shared_ptr<const OutlineItem>> outline = document.outline();
    if (outline) WalkOutline(**outline, pageCount);
    return 0;
}
