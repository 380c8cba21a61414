// The PDModel table entries: thin calls onto the host's documents (core/documents.h) and through
// them onto qbhost::pd. pd failures become host errors with pd's text after the call's name.
#include <cmath>
#include <cstring>
#include <limits>

#include "av/alerts.h"
#include "core/host.h"
#include "core/tables.h"
#include "core/text_copy.h"

namespace qbhost {
namespace {

Host& H() { return Host::Current(); }
// Every entry checks its document through this before touching it; the check and its error text
// belong to Documents::Live.
PDDocRec& LiveDoc(PDDoc doc, const char* call) { return H().documents().Live(doc, call); }

ASFixed ToFixed(double value) {
    // Rounds to the nearest fixed-point step and then clamps, so a coordinate such as 1e12
    // saturates at the ASFixed limit instead of overflowing the cast.
    double scaled = std::round(value * fixedOne);
    scaled = std::clamp(scaled, static_cast<double>(std::numeric_limits<ASFixed>::min()),
                        static_cast<double>(std::numeric_limits<ASFixed>::max()));
    return static_cast<ASFixed>(scaled);
}

ASFixedPoint ToFixed(const pd::Point& point) { return {ToFixed(point.h), ToFixed(point.v)}; }

// ---- documents ----

PDDoc DocCreate() {
    // Guarded so that a failure inside Create, allocation included, reaches the plug-in as a host
    // error.
    return GuardHostCall("PDDocCreate", [] { return H().documents().Create(); });
}

ASInt32 DocGetNumPages(PDDoc doc) { return LiveDoc(doc, "PDDocGetNumPages").document->pageCount(); }

void DocInsertPages(PDDoc doc, ASInt32 mergeAfterThisPage, PDDoc source, ASInt32 startPage,
                    ASInt32 numPages, PDInsertFlags flags, ProgressMonitor, void*, CancelProc,
                    void*) {
    constexpr const char* kCall = "PDDocInsertPages";
    GuardHostCall(kCall, [&] {
        PDDocRec& target = LiveDoc(doc, kCall);
        PDDocRec& from = LiveDoc(source, kCall);
        const int targetPages = target.document->pageCount();
        pd::InsertPosition position;
        // With a 10-page target, PDBeforeFirstPage inserts before page 0, and PDLastPage or 9
        // appends after the last page. A value such as 4 raises, because only the two ends are
        // supported.
        if (mergeAfterThisPage == PDBeforeFirstPage) {
            position = pd::InsertPosition::BeforeFirst;
        } else if (mergeAfterThisPage == PDLastPage || mergeAfterThisPage == targetPages - 1) {
            position = pd::InsertPosition::AfterLast;
        } else {
            RaiseHostError(std::string(kCall) + ": inserting after page " +
                           std::to_string(mergeAfterThisPage) + " of '" + target.name +
                           "' is not supported (only before the first or after the last page)");
        }
        // PDAllPages passes through as pd::kAllPages. A count of 0 or less raises, and the message
        // gives the start page counted from 1.
        if (numPages != PDAllPages && numPages < 1) {
            RaiseHostError(std::string(kCall) + ": no pages to copy from '" + from.name +
                           "' (a count of " + std::to_string(numPages) + " pages from page " +
                           std::to_string(startPage + 1) + ")");
        }
        // Of the flags, only PDInsertBookmarks is read. The progress and cancel arguments are
        // ignored.
        pd::Status copied = target.document->insertPages(
            position, from.document, startPage, numPages == PDAllPages ? pd::kAllPages : numPages,
            (flags & PDInsertBookmarks) != 0);
        if (!copied) RaisePdError(kCall, copied.error());
    });
}

void DocSave(PDDoc doc, PDSaveFlags, ASPathName path, ASFileSys, ProgressMonitor, void*) {
    constexpr const char* kCall = "PDDocSave";
    GuardHostCall(kCall, [&] {
        PDDocRec& record = LiveDoc(doc, kCall);
        // Raises, naming PDDocSave, when the path is NULL or was released.
        const std::string target = H().paths().Text(path, kCall);
        // Like the home platform, where an open file cannot be replaced: a save never
        // destroys the file a document in use was read from.
        if (const PDDocRec* open = H().documents().ReadFrom(target)) {
            RaiseHostError(std::string(kCall) + ": cannot save " + target +
                           ": it is the file of the open document '" + open->name +
                           "', which a save would replace");
        }
        pd::Status saved = record.document->save(target);
        // A file whose folder failed to sync is there all the same: the save is done, and the
        // user is told what may not last.
        if (!saved && saved.error().kind == pd::ErrorKind::SavedUnsynced)
            AlertNote(std::string(kCall) + ": " + saved.error().message);
        else if (!saved)
            RaisePdError(kCall, saved.error());
        // A document that had no file takes the saved path as its name. One read from a file keeps
        // its name, although its file path moves to the target.
        if (!record.hasFile) record.name = target;
        record.hasFile = true;
        record.file.path = target;
    });
    // The notification is sent outside the guard, so it runs only when the save body returned, the
    // unsynced case included. A raise from the body skips it.
    H().notifications().FireDocDidSave(doc);
}

void DocClose(PDDoc doc) {
    // A NULL or already closed document is ignored, so closing twice does nothing.
    if (doc == nullptr || doc->document == nullptr) return;
    // A document shown in a view may only close through that view.
    if (doc->view != nullptr) {
        RaiseHostError("PDDocClose: '" + doc->name +
                       "' is shown in a view; closing the view closes it");
    }
    H().documents().Close(doc);
}

ASFile DocGetFile(PDDoc doc) {
    PDDocRec& record = LiveDoc(doc, "PDDocGetFile");
    // Returns NULL until the document has been read from or saved to a file.
    return record.hasFile ? &record.file : nullptr;
}

// ---- pages ----

PDPage DocAcquirePage(PDDoc doc, ASInt32 pageNum) {
    return GuardHostCall("PDDocAcquirePage",
                         [&] { return H().documents().Page(doc, pageNum, "PDDocAcquirePage"); });
}

// Nothing is counted on acquire, so releasing has no effect, and unbalanced calls do no harm.
void PageRelease(PDPage) {}

PDPageRec& LivePage(PDPage page, const char* call) {
    // Only the page's document is checked for being open; the page number itself is not checked
    // here.
    if (page == nullptr) RaiseHostError(std::string(call) + ": no page given (NULL)");
    LiveDoc(page->doc, call);
    return *page;
}

ASInt32 PageGetNumber(PDPage page) { return LivePage(page, "PDPageGetNumber").number; }

ASInt32 PageGetRotate(PDPage page) {
    PDPageRec& record = LivePage(page, "PDPageGetRotate");
    auto info = record.doc->document->page(record.number);
    // The page's rotation comes from pd, and a failed read raises with pd's text.
    if (!info) RaisePdError("PDPageGetRotate", info.error());
    return info->rotation;
}

// ---- words ----

PDWordFinder DocCreateWordFinder(PDDoc doc, ASInt16*, const char**, const char**, ASInt16, ASUns16,
                                 void*) {
    constexpr const char* kCall = "PDDocCreateWordFinder";
    return GuardHostCall(kCall, [&] {
        PDDocRec& record = LiveDoc(doc, kCall);
        // The finder lives in the document's record. The other creation arguments are ignored.
        return &record.finders.emplace_back(PDWordFinderRec{doc, false});
    });
}

void WordFinderDestroy(PDWordFinder finder) {
    // The record is only marked, not freed, so a later enumeration through it raises a clear
    // error.
    if (finder != nullptr) finder->destroyed = true;
}

void WordFinderEnumWords(PDWordFinder finder, ASInt32 pageNum, ASCallback wordProc,
                         void* clientData) {
    constexpr const char* kCall = "PDWordFinderEnumWords";
    std::vector<pd::Word> words;
    PDWordProc proc = nullptr;
    // Validation, callback resolution and reading all happen inside the guard. Only the words and
    // the resolved proc leave it.
    GuardHostCall(kCall, [&] {
        if (finder == nullptr) RaiseHostError(std::string(kCall) + ": no word finder given (NULL)");
        if (finder->destroyed) {
            RaiseHostError(std::string(kCall) + ": the word finder of '" + finder->doc->name +
                           "' was destroyed");
        }
        PDDocRec& record = LiveDoc(finder->doc, kCall);
        proc = H().callbacks().Resolve<PDWordProc>(wordProc, kCall);
        // A page left unread (beyond the reader's budget or limits) is an error like any other:
        // its words cannot stand in for what the page shows.
        auto read = record.document->words(pageNum);
        if (!read) RaisePdError(kCall, read.error());
        words = std::move(read).value();
    });
    // The words are this call's own copy: the callback may use the document in any way, close
    // it included, and an error it raises unwinds through here untouched.
    for (const pd::Word& word : words) {
        // The handle points into this call's local copy, so a word is good only inside the
        // callback it was passed to.
        PDWordRec handle{&word};
        // A zero return from the callback stops the enumeration at that word.
        if (!proc(finder, &handle, pageNum, clientData)) break;
    }
}

const pd::Word& LiveWord(PDWord word, const char* call) {
    if (word == nullptr || word->word == nullptr) {
        RaiseHostError(std::string(call) + ": no word given (NULL)");
    }
    return *word->word;
}

ASInt32 WordGetString(PDWord word, char* buffer, ASInt32 length) {
    return CopyText(LiveWord(word, "PDWordGetString").text, buffer, length);
}

ASBool WordGetNthQuad(PDWord word, ASInt16 nth, ASFixedQuad* quad) {
    const pd::Word& w = LiveWord(word, "PDWordGetNthQuad");
    // An out-of-range index or a NULL output answers 0 without raising. For example, nth 2 on a
    // word with two quads answers 0.
    if (nth < 0 || static_cast<std::size_t>(nth) >= w.quads.size() || quad == nullptr) return 0;
    const pd::Quad& q = w.quads[static_cast<std::size_t>(nth)];
    *quad = {ToFixed(q.topLeft), ToFixed(q.topRight), ToFixed(q.bottomLeft),
             ToFixed(q.bottomRight)};
    return 1;
}

ASUns16 WordGetCharOffset(PDWord word) { return LiveWord(word, "PDWordGetCharOffset").offset; }

PDTextSelect TextSelectCreatePageHilite(PDPage page, const HiliteEntry* entries, ASInt32 count) {
    constexpr const char* kCall = "PDTextSelectCreatePageHilite";
    return GuardHostCall(kCall, [&] {
        PDPageRec& record = LivePage(page, kCall);
        // A negative count raises, and so does a positive count with no entries. A count of 0 with
        // NULL entries makes an empty selection.
        if (count < 0 || (count > 0 && entries == nullptr)) {
            RaiseHostError(std::string(kCall) + ": no entries given for a count of " +
                           std::to_string(count));
        }
        PDTextSelectRec& select = record.doc->selections.emplace_back();
        select.doc = record.doc;
        select.page = record.number;
        // The entries are copied, so the caller's array need not outlive the call.
        select.entries.assign(entries, entries + count);
        return &select;
    });
}

// ---- bookmarks ----

PDBookmarkRec& LiveBookmark(PDBookmark bookmark, const char* call) {
    if (bookmark == nullptr) RaiseHostError(std::string(call) + ": no bookmark given (NULL)");
    LiveDoc(bookmark->doc, call);
    return *bookmark;
}

PDBookmark DocGetBookmarkRoot(PDDoc doc) {
    constexpr const char* kCall = "PDDocGetBookmarkRoot";
    return GuardHostCall(kCall, [&] {
        PDDocRec& record = LiveDoc(doc, kCall);
        auto tree = record.document->outline();
        if (!tree) RaisePdError(kCall, tree.error());
        std::shared_ptr<const pd::OutlineItem> root = *tree;
        // The shared tree travels with every bookmark made from it, next to raw pointers into it.
        // The root has no parent and index 0.
        return H().documents().Bookmark(doc, root, root.get(), nullptr, 0);
    });
}

ASBool BookmarkIsValid(PDBookmark bookmark) {
    // Never raises: it answers whether the bookmark's document is still open.
    return bookmark != nullptr && bookmark->doc->document != nullptr;
}

ASBool BookmarkHasChildren(PDBookmark bookmark) {
    return !LiveBookmark(bookmark, "PDBookmarkHasChildren").item->children.empty();
}

PDBookmark BookmarkGetFirstChild(PDBookmark bookmark) {
    PDBookmarkRec& record = LiveBookmark(bookmark, "PDBookmarkGetFirstChild");
    // A leaf answers NULL before anything is made.
    if (record.item->children.empty()) return nullptr;
    return GuardHostCall("PDBookmarkGetFirstChild", [&] {
        return H().documents().Bookmark(record.doc, record.tree, &record.item->children.front(),
                                        bookmark, 0);
    });
}

PDBookmark BookmarkGetNext(PDBookmark bookmark) {
    PDBookmarkRec& record = LiveBookmark(bookmark, "PDBookmarkGetNext");
    // The root has no siblings. Otherwise, with 3 children, the bookmark at index 2 looks for
    // index 3 and answers NULL.
    if (record.parent == nullptr) return nullptr;
    const auto& siblings = record.parent->item->children;
    std::size_t next = record.index + 1;
    if (next >= siblings.size()) return nullptr;
    return GuardHostCall("PDBookmarkGetNext", [&] {
        return H().documents().Bookmark(record.doc, record.tree, &siblings[next], record.parent,
                                        next);
    });
}

ASInt32 BookmarkGetIndent(PDBookmark bookmark) {
    return LiveBookmark(bookmark, "PDBookmarkGetIndent").item->level;
}

ASInt32 BookmarkGetTitle(PDBookmark bookmark, char* buffer, ASInt32 length) {
    return CopyText(LiveBookmark(bookmark, "PDBookmarkGetTitle").item->title, buffer, length);
}

void XlateToHost(const char* in, char* out, ASInt32 length) {
    // Copies the bytes unchanged. The same buffer in and out, a NULL pointer or a length of 0 or
    // less does nothing.
    if (in != nullptr && out != nullptr && in != out && length > 0) {
        std::memmove(out, in, static_cast<std::size_t>(length));
    }
}

PDAction BookmarkGetAction(PDBookmark bookmark) {
    PDBookmarkRec& record = LiveBookmark(bookmark, "PDBookmarkGetAction");
    // Outline items with no action answer NULL; any other kind gets the bookmark's own action
    // record.
    return record.item->action == pd::OutlineAction::None ? nullptr : &record.action;
}

ASBool ActionIsValid(PDAction action) {
    // An action whose kind is not GoTo is a non-NULL handle that still reports invalid.
    return action != nullptr && action->bookmark->doc->document != nullptr &&
           action->bookmark->item->action == pd::OutlineAction::GoTo;
}

PDViewDestination ActionGetDest(PDAction action) {
    if (action == nullptr) RaiseHostError("PDActionGetDest: no action given (NULL)");
    PDBookmarkRec& record = LiveBookmark(action->bookmark, "PDActionGetDest");
    // Non-GoTo actions answer NULL, which DestinationPage then rejects with its error.
    return record.item->action == pd::OutlineAction::GoTo ? &record.destination : nullptr;
}

int DestinationPage(PDViewDestination dest, const char* call) {
    if (dest == nullptr) {
        RaiseHostError(std::string(call) + ": the action leads to no page of this document");
    }
    PDBookmarkRec& record = LiveBookmark(dest->bookmark, call);
    const auto& page = record.item->destinationPage;
    // The destination page is stored as either a page or pd's reason for not having one, which
    // raises here.
    if (!page) RaisePdError(call, page.error());
    return *page;
}

PDViewDestination ViewDestResolve(PDViewDestination dest, PDDoc doc) {
    LiveDoc(doc, "PDViewDestResolve");
    // Resolving only checks the destination: the same handle comes back.
    DestinationPage(dest, "PDViewDestResolve");
    return dest;
}

void ViewDestGetAttr(PDViewDestination dest, ASInt32* pageNum, ASAtom* fitType,
                     ASFixedRect* destRect, ASFixed* zoom) {
    int page = DestinationPage(dest, "PDViewDestGetAttr");
    PDDocRec& record = *dest->bookmark->doc;
    // The page number is checked against the page count. Page index 12 in a 12-page document is
    // reported as "no page 13".
    if (page < 0 || page >= record.document->pageCount()) {
        RaiseHostError("PDViewDestGetAttr: '" + record.name + "' has no page " +
                       std::to_string(page + 1) + " for the destination of bookmark \"" +
                       dest->bookmark->item->title + "\"");
    }
    if (pageNum != nullptr) *pageNum = page;
    // Only the page is real: the fit type, rectangle and zoom are always zeroed.
    if (fitType != nullptr) *fitType = ASAtomNull;
    if (destRect != nullptr) *destRect = {0, 0, 0, 0};
    if (zoom != nullptr) *zoom = 0;
}

}  // namespace

const PDModelHFT& PDModelTable() {
    // Built once on first use. The entries are positional, so their order must follow the fields
    // of PDModelHFT.
    static const PDModelHFT table = {
        {sizeof(PDModelHFT), 0x50000, kPDModelHFTName},
        DocCreate,
        DocGetNumPages,
        DocInsertPages,
        DocSave,
        DocClose,
        DocGetFile,
        DocAcquirePage,
        PageRelease,
        PageGetNumber,
        PageGetRotate,
        DocCreateWordFinder,
        WordFinderDestroy,
        WordFinderEnumWords,
        WordGetString,
        WordGetNthQuad,
        WordGetCharOffset,
        TextSelectCreatePageHilite,
        DocGetBookmarkRoot,
        BookmarkIsValid,
        BookmarkHasChildren,
        BookmarkGetFirstChild,
        BookmarkGetNext,
        BookmarkGetIndent,
        BookmarkGetTitle,
        XlateToHost,
        BookmarkGetAction,
        ActionIsValid,
        ActionGetDest,
        ViewDestResolve,
        ViewDestGetAttr,
    };
    return table;
}

}  // namespace qbhost
