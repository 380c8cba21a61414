// Words of PDF pages from poppler's text engine: the host's adapter over poppler's core API (its
// headers are no stable interface, so besides this only the viewer's page renderer includes them).
// Used by Document::words(). One TextReader owns one poppler document and is used from one
// thread at a time; separate readers on separate threads are safe once ensurePopplerReady()
// has run on the first thread (every reader's open runs it).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "qbhost/pd/document.h"

namespace qbhost::pd {

// What poppler has done for the readers that share it: every object and stream it read from the
// document (each fetch of an object stored on its own, each stream opened) and every entry of
// the object tables it built. It grows with the work, whatever the machine's speed.
using TextWork = std::atomic<long long>;

class TextReader {
  public:
    // Reads the open file fd (the reader keeps a duplicate of it, or for a small file its bytes
    // read at once, so it sees the same file even when the path is replaced meanwhile); errors
    // name displayName. Counts into work.
    static Result<std::unique_ptr<TextReader>> openFile(int fd, const std::string& displayName,
                                                        std::shared_ptr<TextWork> work);
    // Reads a PDF held in memory (a document changed since it was opened, or mended); the reader
    // shares the bytes.
    static Result<std::unique_ptr<TextReader>> openBytes(std::shared_ptr<const std::string> bytes,
                                                         const std::string& displayName,
                                                         std::shared_ptr<TextWork> work);
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    int pageCount() const;
    // Whether poppler rebuilt the document's object table (while opening or reading it).
    bool tableRebuilt() const;
    // The words of page pageIndex (0-based, below pageCount()) in reading order, positioned in
    // the page's default user space.
    Result<std::vector<Word>> words(int pageIndex);

    class Impl;

  private:
    explicit TextReader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace qbhost::pd
