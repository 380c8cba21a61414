// poppler's process-wide set-up, shared by the host's two poppler users: the text reader and the
// viewer's page renderer. Run it on the first thread before any poppler document is opened;
// afterwards documents on separate threads are safe.
#pragma once

#include <functional>

namespace qbhost::pd {

// Makes poppler's global parameters once for the process and keeps poppler's messages about
// syntax it works around off stderr (the host reports failures itself).
void ensurePopplerReady();

// How often poppler rebuilt the object table of one document (a damaged file's, when a lookup
// fails; at most once per document), heard through the callback poppler calls when it does.
// Every poppler document the host opens is given the callback() of a TableRebuilds of its own,
// which must outlive the document; its users decide by count() whether a rebuild happened while
// they read, never by comparing table sizes.
class TableRebuilds {
  public:
    std::function<void()> callback() {
        return [this] { ++count_; };
    }
    int count() const { return count_; }

  private:
    int count_ = 0;
};

}  // namespace qbhost::pd
