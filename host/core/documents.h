// The host's PDF documents as plug-ins hold them: one record per PDDoc with the handles that
// point into it (pages, bookmarks with their actions and destinations, word finders, text
// selections). The PDF work itself is qbhost::pd's; this layer keeps handles valid and turns
// every pd failure into a host error with pd's text.
//
// Records stay allocated until the host shuts down, so a handle held past its document's close
// is still safe to pass: every call on it raises "... is closed" instead of touching freed
// memory. Closing releases the PDF data itself (pd keeps sources of copied pages alive on its
// own).
//
// Owned by the Host; used by the PDModel table and the views (host/av).
#pragma once

#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "acro/as_types.h"
#include "core/file_paths.h"
#include "qbhost/pd/document.h"

struct PDPageRec {
    PDDoc doc = nullptr;
    int number = 0;
};

struct PDActionRec {
    PDBookmark bookmark = nullptr;
};

struct PDViewDestinationRec {
    PDBookmark bookmark = nullptr;
};

struct PDBookmarkRec {
    PDDoc doc = nullptr;
    std::shared_ptr<const qbhost::pd::OutlineItem> tree;  // keeps `item` alive; reset at close
    const qbhost::pd::OutlineItem* item = nullptr;
    PDBookmark parent = nullptr;  // NULL for the root
    std::size_t index = 0;        // among the parent's children
    PDActionRec action;
    PDViewDestinationRec destination;
};

struct PDWordFinderRec {
    PDDoc doc = nullptr;
    bool destroyed = false;
};

struct PDWordRec {
    const qbhost::pd::Word* word = nullptr;
};

struct PDTextSelectRec {
    PDDoc doc = nullptr;
    int page = 0;
    std::vector<HiliteEntry> entries;
};

struct PDDocRec {
    std::shared_ptr<qbhost::pd::Document> document;  // NULL once closed
    std::string name;                                // the file, or "new document"
    bool hasFile = false;
    ASFileRec file;
    AVDoc view = nullptr;  // the view that shows it, if any
    std::map<int, std::unique_ptr<PDPageRec>> pages;
    std::map<const qbhost::pd::OutlineItem*, std::unique_ptr<PDBookmarkRec>> bookmarks;
    // Lists, not deques: most documents (every output of a split) never get one, and an empty
    // list costs nothing while a deque allocates a block at once.
    std::list<PDWordFinderRec> finders;
    std::list<PDTextSelectRec> selections;
};

namespace qbhost {

class Documents {
  public:
    // Opens a PDF file; pd's error (naming the file and the reason) when it cannot.
    pd::Result<PDDoc> Open(const std::string& path);
    PDDoc Create();
    // Releases the document's PDF data; a closed document stays closed (a no-op).
    void Close(PDDoc doc);

    // The record of an open document; raises naming `call` for NULL or a closed document.
    PDDocRec& Live(PDDoc doc, const char* call);
    // The page record (one per page number), raising for a page the document does not have.
    PDPage Page(PDDoc doc, int number, const char* call);
    // The bookmark record of `item` in `tree`.
    PDBookmark Bookmark(PDDoc doc, const std::shared_ptr<const pd::OutlineItem>& tree,
                        const pd::OutlineItem* item, PDBookmark parent, std::size_t index);

    int OpenCount() const;

    // The open document that was read from the file `path` names (by the file's identity, not
    // the path's text); NULL when there is none.
    const PDDocRec* ReadFrom(const std::string& path) const;

  private:
    std::deque<PDDocRec> docs_;
};

// Raises the host error for a pd failure, with `call` before pd's text.
[[noreturn]] void RaisePdError(const char* call, const pd::Error& error);

}  // namespace qbhost
