// One PDF document read by poppler, in the PDF reader process: the words of its pages and its
// pages drawn. poppler's core API is no stable interface, so this adapter (with the budgets of
// page_budget.h and form_fields.h) is the one place that drives it. Used by the reader service
// (reader_service.h), one document at a time, on one thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "qbhost/pd/document.h"
#include "qbhost/reader/wire.h"

namespace qbhost::pd {

class PopplerDocument {
  public:
    // Reads the open file fd, which it takes (for a small file its bytes are read at once);
    // errors name displayName.
    static Result<std::unique_ptr<PopplerDocument>> open(int fd, const std::string& displayName);
    ~PopplerDocument();
    PopplerDocument(const PopplerDocument&) = delete;
    PopplerDocument& operator=(const PopplerDocument&) = delete;

    int pageCount() const;
    // Whether poppler rebuilt the document's object table (while opening or reading it).
    bool tableRebuilt() const;
    // What poppler has done for the document: every object and stream it read from it (each
    // fetch of an object stored on its own, each stream opened) and every entry of the object
    // tables it built. It grows with the work, whatever the machine's speed.
    long long work() const;

    // The words of page pageIndex (0-based, below pageCount()) in reading order, positioned in
    // the page's default user space. PageUnread for a page whose drawing goes beyond the budget.
    Result<std::vector<Word>> words(int pageIndex);
    // Page pageIndex drawn at scale pixels per point, turned by its /Rotate, antialiased, on
    // white; PageUnread beyond the budget.
    Result<wire::PageImage> draw(int pageIndex, double scale);

    class Impl;

  private:
    explicit PopplerDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace qbhost::pd
