// Document views: the documents open in the viewer, which one is active, the page each shows and
// the text selection each holds. Opening a view makes it active and fires the document-opened
// notification; closing the active view makes the view active before it active again (the most
// recently active of those still open). A selection is recorded with the quads of its words, so
// the viewer window can draw and scroll to it.
//
// Owned by the Host; used by the AcroView table, the viewer window and the command line.
// Relies on the host's documents (core/documents.h) for the PDF behind each view.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "acro/as_types.h"
#include "qbhost/pd/geometry.h"

struct AVPageViewRec {
    AVDoc view = nullptr;
    int page = 0;  // the 0-based page in view
};

// A view's text selection.
struct ViewSelection {
    std::string type;  // the selection type's text ("Text")
    int page = 0;
    std::vector<HiliteEntry> entries;
    std::vector<qbhost::pd::Quad> quads;  // of the selected words, for drawing
    bool highlight = false;
};

struct AVDocRec {
    PDDoc doc = nullptr;
    std::string title;
    bool open = true;
    AVPageViewRec pageView;
    bool hasSelection = false;
    ViewSelection selection;
    int showSelectionCount = 0;  // AVDocShowSelection calls, for the window to follow
};

namespace qbhost {

enum class ViewEvent { Opened, Closed, Activated, SelectionChanged, SelectionShown };

class Views {
  public:
    // Opens `path` in a new view and makes it active, then fires AVDocDidOpenNSEL. Answers NULL
    // for a file that cannot be opened, after saying why on stderr. Never raises.
    AVDoc Open(const std::string& path, const char* title);
    // Closes the view and its document; false for NULL or a view already closed.
    bool Close(AVDoc view);
    // Closes every open view (the host shuts down).
    void CloseAll();

    AVDoc Active() const { return order_.empty() ? nullptr : order_.back(); }
    void Activate(AVDoc view);
    // The open views, least recently active first.
    const std::vector<AVDoc>& open() const { return order_; }
    // The open view of a document, or NULL.
    AVDoc ViewOf(PDDoc doc) const;

    // Records the selection of `view`; `data` is a PDTextSelect for the "Text" type.
    void SetSelection(AVDoc view, ASAtom type, void* data, bool highlight);
    // Brings the selection's page into view.
    void ShowSelection(AVDoc view);

    // Told about every change, for the viewer window.
    void SetObserver(std::function<void(AVDoc, ViewEvent)> observer) {
        observer_ = std::move(observer);
    }

  private:
    AVDocRec& LiveView(AVDoc view, const char* call) const;
    void Notify(AVDoc view, ViewEvent event);

    std::deque<AVDocRec> views_;
    std::vector<AVDoc> order_;
    std::function<void(AVDoc, ViewEvent)> observer_;
};

}  // namespace qbhost
