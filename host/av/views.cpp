/*
 * Keeps the document views of the viewer. Each view's record lives in a deque, while a separate
 * vector orders the open views, with the active one at the back. Open appends a record and makes
 * it active, Activate moves a view to the back, and Close takes it out of the order. Every change
 * is reported through Notify to the single observer. A selection is resolved against the
 * document's word list into quads when it is set.
 */
#include "av/views.h"

#include <algorithm>
#include <cstdio>

#include "core/host.h"

namespace qbhost {

AVDoc Views::Open(const std::string& path, const char* title) {
    Host& host = Host::Current();
    pd::Result<PDDoc> opened = host.documents().Open(path);
    // A failed open leaves no record behind and fires no notification.
    if (!opened) {
        // The documents' errors name the file themselves ("cannot open PATH: why").
        std::fprintf(stderr, "qbviewer: %s\n", opened.error().message.c_str());
        return nullptr;
    }
    // emplace_back on a deque keeps the addresses of earlier records valid. Nothing here removes a
    // record, so an AVDoc handed out stays dereferenceable even after its view closes.
    AVDocRec& view = views_.emplace_back();
    view.doc = *opened;
    // A NULL or empty title falls back to the path.
    view.title = title != nullptr && *title != '\0' ? title : path;
    view.pageView.view = &view;
    view.doc->view = &view;
    order_.push_back(&view);
    // The observer hears of the view before the AVDocDidOpen notification is fired for it.
    Notify(&view, ViewEvent::Opened);
    host.notifications().FireDocDidOpen(&view);
    return &view;
}

bool Views::Close(AVDoc view) {
    if (view == nullptr || !view->open) return false;
    // The view is marked closed and dropped from the order first, so Active() already names the
    // previously active view by the time the observer is told.
    view->open = false;
    view->hasSelection = false;
    std::erase(order_, view);
    PDDoc doc = view->doc;
    doc->view = nullptr;
    Host::Current().documents().Close(doc);
    Notify(view, ViewEvent::Closed);
    if (AVDoc active = Active()) Notify(active, ViewEvent::Activated);
    return true;
}

void Views::CloseAll() {
    while (AVDoc view = Active()) Close(view);
}

void Views::Activate(AVDoc view) {
    LiveView(view, "Activate");
    // Activating the view that is already active changes nothing and reports nothing.
    if (Active() == view) return;
    std::erase(order_, view);
    order_.push_back(view);
    Notify(view, ViewEvent::Activated);
}

AVDoc Views::ViewOf(PDDoc doc) const {
    // Only open views are searched, so a closed view's document answers NULL.
    auto found =
        std::find_if(order_.begin(), order_.end(), [doc](AVDoc view) { return view->doc == doc; });
    return found == order_.end() ? nullptr : *found;
}

AVDocRec& Views::LiveView(AVDoc view, const char* call) const {
    if (view == nullptr) RaiseHostError(std::string(call) + ": no view given (NULL)");
    if (!view->open) {
        RaiseHostError(std::string(call) + ": the view of '" + view->doc->name + "' is closed");
    }
    return *view;
}

void Views::SetSelection(AVDoc view, ASAtom type, void* data, bool highlight) {
    Host& host = Host::Current();
    AVDocRec& record = LiveView(view, "AVDocSetSelection");
    const char* typeText = host.atoms().Text(type);
    // Only the atom whose text is "Text" is accepted; any other atom is refused before `data` is
    // cast.
    if (typeText == nullptr || std::string(typeText) != "Text") {
        RaiseHostError(
            std::string("AVDocSetSelection: the host knows only \"Text\" selections, not ") +
            (typeText != nullptr ? "\"" + std::string(typeText) + "\"" : "that atom"));
    }
    auto* select = static_cast<PDTextSelect>(data);
    if (select == nullptr) RaiseHostError("AVDocSetSelection: no text selection given (NULL)");
    if (select->doc != record.doc) {
        RaiseHostError("AVDocSetSelection: the selection is not on the document of '" +
                       record.doc->name + "'");
    }
    PDDocRec& doc = host.documents().Live(record.doc, "AVDocSetSelection");
    auto words = doc.document->words(select->page);
    if (!words) RaisePdError("AVDocSetSelection", words.error());

    ViewSelection selection;
    selection.type = typeText;
    selection.page = select->page;
    selection.entries = select->entries;
    selection.highlight = highlight;
    for (const HiliteEntry& entry : select->entries) {
        // An entry covers the words offset through offset+max(length,1)-1. For example, offset 3
        // with length 0 selects word 3, and offset 3 with length 2 selects words 3 and 4. Indices
        // past the page's word count are skipped.
        std::size_t count = std::max<std::size_t>(entry.length, 1);
        for (std::size_t i = entry.offset; i < words->size() && i < entry.offset + count; ++i) {
            const auto& quads = (*words)[i].quads;
            selection.quads.insert(selection.quads.end(), quads.begin(), quads.end());
        }
    }
    // The new selection replaces any earlier one in full.
    record.selection = std::move(selection);
    record.hasSelection = true;
    Notify(view, ViewEvent::SelectionChanged);
}

void Views::ShowSelection(AVDoc view) {
    AVDocRec& record = LiveView(view, "AVDocShowSelection");
    if (!record.hasSelection) return;
    record.pageView.page = record.selection.page;
    // The counter changes even when the page does not, so the window can tell a repeated request
    // from no request.
    ++record.showSelectionCount;
    Notify(view, ViewEvent::SelectionShown);
}

void Views::Notify(AVDoc view, ViewEvent event) {
    if (observer_) observer_(view, event);
}

}  // namespace qbhost
