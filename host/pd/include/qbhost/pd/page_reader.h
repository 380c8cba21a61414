// The words and the drawing of one PDF document's pages, read by a PDF reader process (see
// qbhost/reader/reader_channel.h): poppler never runs in the host's own process. A page on
// which the reader passes a limit or crashes is the error PageUnread, its message naming the
// file, the page and the reason; the next request goes to a new reader process, which opens the
// document again.
//
// Reading ahead: with a window set, the reader is asked for the words of the pages after the
// one asked for before they are wanted, so that it reads them while the caller works on this
// one and a scan from front to back finds its next pages read. The requests go out in bursts
// (when fewer than a quarter of the window is asked, the window is filled again); a page asked
// for out of order drops the answers on their way. The reader keeps the document open for the
// whole scan: a fresh one would walk the page tree again up to the page asked for.
//
// Used by Document::words() and by the viewer's page renderer. One PageReader is used from one
// thread at a time; separate readers from separate threads.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "qbhost/pd/document.h"
#include "qbhost/reader/wire.h"

namespace qbhost::pd {

class ReaderChannel;

// What the reader has done for the documents that share it: every object and stream it read
// from the document and every entry of the object tables it built. It grows with the work,
// whatever the machine's speed.
using TextWork = std::atomic<long long>;

class PageReader {
  public:
    // Reads the open file fd (the reader keeps a duplicate of it, so it sees the same file even
    // when the path is replaced meanwhile); errors name displayName. Counts into work.
    static Result<std::unique_ptr<PageReader>> openFile(int fd, const std::string& displayName,
                                                        std::shared_ptr<TextWork> work);
    // Reads a PDF held in memory (a document changed since it was opened, or mended).
    static Result<std::unique_ptr<PageReader>> openBytes(const std::string& bytes,
                                                         const std::string& displayName,
                                                         std::shared_ptr<TextWork> work);
    ~PageReader();
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;

    int pageCount() const { return pageCount_; }
    // Whether poppler rebuilt the document's object table (while opening or reading it).
    bool tableRebuilt() const { return tableRebuilt_; }
    // How many pages after the one last asked for are read ahead (0: none, the default).
    void setReadAhead(int window);
    // The words of page pageIndex (0-based, below pageCount()) in reading order, positioned in
    // the page's default user space.
    Result<std::vector<Word>> words(int pageIndex);
    // Page pageIndex drawn at scale pixels per point, turned by its /Rotate, on white.
    Result<wire::PageImage> draw(int pageIndex, double scale);

  private:
    PageReader(int fd, std::string displayName, std::shared_ptr<TextWork> work);
    static Result<std::unique_ptr<PageReader>> open(int fd, const std::string& displayName,
                                                    std::shared_ptr<TextWork> work);
    // Opens the document in a reader (a new one after the last one ended).
    Status openInReader();
    // A reader with the document open and no answer on its way (those on their way dropped).
    Status readyReader();
    // Asks for the words of pages up to last that are not asked yet, when a burst is due.
    void askAhead(int asked, int last);
    // The next reply, its head read; a reader that ends before it is PageUnread, its message the
    // file, unread ("the text of page 3 is not read") and the reason.
    Result<std::string> reply(const std::string& unread);
    Status readHead(wire::Reader& reply);

    int fd_;  // the document's file, or the memory file that holds its bytes
    std::string displayName_;
    std::shared_ptr<TextWork> work_;
    std::unique_ptr<ReaderChannel> channel_;
    std::deque<int> asked_;      // pages whose words are asked for and not yet received, in order
    int window_ = 0;
    long long workCounted_ = 0;  // of the reader in use
    int pageCount_ = 0;
    bool tableRebuilt_ = false;
};

}  // namespace qbhost::pd
