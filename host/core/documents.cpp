/*
 * Wraps pd documents in records kept in a deque, so a PDDoc handle is the record's address and
 * stays valid after close. Page and bookmark records are made on first request, once each, in maps
 * inside the document record. Closing drops the pd document and every bookmark's tree, but no
 * record.
 */
#include "core/documents.h"

#include <algorithm>

#include "core/host_errors.h"

namespace qbhost {

void RaisePdError(const char* call, const pd::Error& error) {
    RaiseHostError(std::string(call) + ": " + error.message);
}

pd::Result<PDDoc> Documents::Open(const std::string& path) {
    auto opened = pd::Document::open(path);
    // pd's error goes back as it is, and no record is added.
    if (!opened) return opened.error();
    PDDocRec& record = docs_.emplace_back();
    record.document = std::move(opened).value();
    record.name = path;
    record.hasFile = true;
    record.file.path = path;
    return &record;
}

PDDoc Documents::Create() {
    PDDocRec& record = docs_.emplace_back();
    record.document = pd::Document::create();
    record.name = "new document";
    return &record;
}

void Documents::Close(PDDoc doc) {
    if (doc == nullptr || doc->document == nullptr) return;
    doc->document.reset();
    // Bookmark records stay for their handles, but their shared trees are released so that the
    // outline data can go along with the document.
    for (auto& [item, bookmark] : doc->bookmarks) bookmark->tree.reset();
}

PDDocRec& Documents::Live(PDDoc doc, const char* call) {
    if (doc == nullptr) RaiseHostError(std::string(call) + ": no document given (NULL)");
    if (doc->document == nullptr) {
        RaiseHostError(std::string(call) + ": the document '" + doc->name + "' is closed");
    }
    return *doc;
}

PDPage Documents::Page(PDDoc doc, int number, const char* call) {
    PDDocRec& record = Live(doc, call);
    // The page is checked through pd first, so a number the document lacks raises without creating
    // a record; a later call for the same number returns the same record.
    if (auto page = record.document->page(number); !page) RaisePdError(call, page.error());
    auto& slot = record.pages[number];
    if (!slot) slot = std::make_unique<PDPageRec>(PDPageRec{doc, number});
    return slot.get();
}

PDBookmark Documents::Bookmark(PDDoc doc, const std::shared_ptr<const pd::OutlineItem>& tree,
                               const pd::OutlineItem* item, PDBookmark parent, std::size_t index) {
    // Records are keyed by the item's address. The tree, parent and index are set only when the
    // record is first made, and later calls ignore them.
    auto& slot = doc->bookmarks[item];
    if (!slot) {
        slot = std::make_unique<PDBookmarkRec>();
        slot->doc = doc;
        slot->tree = tree;
        slot->item = item;
        slot->parent = parent;
        slot->index = index;
        // The action and destination point back at their bookmark; their addresses stay fixed
        // because the record is held by a unique_ptr.
        slot->action.bookmark = slot.get();
        slot->destination.bookmark = slot.get();
    }
    return slot.get();
}

int Documents::OpenCount() const {
    return static_cast<int>(std::count_if(docs_.begin(), docs_.end(),
                                          [](const PDDocRec& d) { return d.document != nullptr; }));
}

const PDDocRec* Documents::ReadFrom(const std::string& path) const {
    // A path whose identity pd cannot get matches nothing, and closed records are skipped because
    // their document is NULL.
    const std::optional<pd::FileIdentity> target = pd::identityOf(path);
    if (!target) return nullptr;
    for (const PDDocRec& record : docs_) {
        if (record.document && record.document->fileIdentity() == target) return &record;
    }
    return nullptr;
}

}  // namespace qbhost
