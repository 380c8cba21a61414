#include "engine/bookmark_split.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "acro/host_calls.h"
#include "dialogs/main_dlg.h"
#include "engine/found_texts.h"
#include "engine/modes.h"
#include "engine/run_state.h"
#include "engine/text_util.h"

namespace {

constexpr int kTitleBufferSize = 255;

// Whether the page-extract text lets a bookmark of this nesting level (the host's count: 0 for
// the top level) be a boundary.
bool LevelAllowsBoundary(const CMainDlg& dlg, PDBookmark bookmark) {
    if (dlg.PAGEEXTRACT == kPageExtractModeNames[e_bookmarks_root]) {
        return PDBookmarkGetIndent(bookmark) == 0;
    }
    if (dlg.PAGEEXTRACT == kPageExtractModeNames[e_bookmarks_level2]) {
        return PDBookmarkGetIndent(bookmark) == 1;
    }
    return true;
}

// The 0-based page that a go-to action leads to; raises when it leads to no page of `doc`.
int DestinationPage(PDAction action, PDDoc doc) {
    PDViewDestination dest = PDViewDestResolve(PDActionGetDest(action), doc);
    ASInt32 page = 0;
    PDViewDestGetAttr(dest, &page, nullptr, nullptr, nullptr);
    PDPageRelease(PDDocAcquirePage(doc, page));  // raises for a page the document lacks
    return page;
}

// Closes the open range, if any, on the page before `page` (never before its own start).
void CloseOpenRange(CMainDlg& dlg, int page) {
    if (lStartPage < 0) return;
    lEndPage = std::max(page - 1, lStartPage);
    dlg.ExtractPages(dlg.AquireFilename(g_szBuf), lStartPage, lEndPage);
}

// One walk over an outline, with what it needs to notice a loop or an outline without end, and
// the place of the visit (its path of child positions from the root), by which it finds its
// bookmarks again when the page copy's low-memory safeguard closes and reopens the source.
class BookmarkWalk {
  public:
    BookmarkWalk(CMainDlg& dlg, PDDoc doc) : dlg_(dlg), doc_(doc) {}

    // Visits `root` and its descendants; false when the walk stopped at the visit bound.
    bool Walk(PDBookmark root) {
        seen_.insert(root);
        Visit(root);
        return !exhausted_;
    }

    // The document the walk ended on: the source as reopened, when it was reopened.
    PDDoc Document() const { return doc_; }

  private:
    // One visit of the bookmark at path_. A failure of this visit (its destination, or the
    // naming or copy of the range it closes) ends this visit only: the walk goes on with the
    // next sibling.
    void Visit(PDBookmark bookmark) {
        if (visits_ >= kMaxBookmarkVisits) {
            exhausted_ = true;
            return;
        }
        ++visits_;
        DURING
        VisitInFrame(bookmark);
        HANDLER
        END_HANDLER
    }

    void VisitInFrame(PDBookmark bookmark) {
        if (!PDBookmarkIsValid(bookmark)) return;

        // Read into kTitleBufferSize bytes, and again into more where that may have cut it.
        HostText title = ReadWholeHostText(kTitleBufferSize, [bookmark](char* buffer, ASInt32 size) {
            return PDBookmarkGetTitle(bookmark, buffer, size);
        });
        char* const text = title.buffer.data();
        PDXlateToHost(text, text, static_cast<ASInt32>(strnlen(text, title.buffer.size())));
        const std::string name = AssembleBookmarkTitle(title.buffer, title.answered);

        PDAction action = PDBookmarkGetAction(bookmark);
        const bool levelAllows = LevelAllowsBoundary(dlg_, bookmark);
        if (PDActionIsValid(action)) {
            const int page = DestinationPage(action, doc_);
            if (levelAllows && !name.empty()) {
                const PDDoc sourceBefore = CurrentPDDoc;
                CloseOpenRange(dlg_, page);
                KeepFoundText(g_szBuf, name);
                lStartPage = page;
                if (TakeReopenedSource(sourceBefore)) bookmark = BookmarkAtPath();
            }
        }

        // Children deeper than the bound are not visited; the walk goes on beside them.
        if (path_.size() >= static_cast<std::size_t>(kMaxBookmarkDepth)) return;
        if (!PDBookmarkHasChildren(bookmark)) return;
        PDDoc takenIn = doc_;
        int index = 0;
        for (PDBookmark child = PDBookmarkGetFirstChild(bookmark); PDBookmarkIsValid(child);
             child = PDBookmarkGetNext(child), ++index) {
            // Met before: the chain loops back, so no sibling that follows is new.
            if (!seen_.insert(child).second) return;
            path_.push_back(index);
            Visit(child);
            if (doc_ != takenIn && !exhausted_) {
                child = BookmarkAtPath();
                seen_.insert(child);
                takenIn = doc_;
            }
            path_.pop_back();
            if (exhausted_) return;
        }
    }

    // After a range was copied: when the safeguard reopened the source (the copy left another
    // document in CurrentPDDoc than the walk's), the bookmarks of the closed document are gone,
    // and the walk goes on in the reopened one.
    bool TakeReopenedSource(PDDoc sourceBefore) {
        if (CurrentPDDoc == nullptr || CurrentPDDoc == sourceBefore || CurrentPDDoc == doc_) {
            return false;
        }
        doc_ = CurrentPDDoc;
        return true;
    }

    // The bookmark of doc_ at path_, or null when that document has no bookmark there.
    PDBookmark BookmarkAtPath() const {
        PDBookmark bookmark = PDDocGetBookmarkRoot(doc_);
        for (int index : path_) {
            bookmark =
                PDBookmarkHasChildren(bookmark) ? PDBookmarkGetFirstChild(bookmark) : nullptr;
            for (int sibling = 0; sibling < index && PDBookmarkIsValid(bookmark); ++sibling) {
                bookmark = PDBookmarkGetNext(bookmark);
            }
            if (!PDBookmarkIsValid(bookmark)) return nullptr;
        }
        return bookmark;
    }

    CMainDlg& dlg_;
    PDDoc doc_;
    std::vector<int> path_;  // child positions from the root to the bookmark being visited
    std::unordered_set<PDBookmark> seen_;
    long visits_ = 0;
    bool exhausted_ = false;
};

bool StartsWithByteOrderMark(std::string_view text) {
    return text.starts_with("\xFE\xFF") || text.starts_with("\xFF\xFE");
}

}  // namespace

std::string AssembleBookmarkTitle(std::string_view buffer, ASInt32 answered) {
    const std::string_view text = buffer.substr(0, buffer.find('\0'));
    const std::size_t length =
        std::min(static_cast<std::size_t>(std::max(answered, 0)), buffer.size());
    if (length == text.size()) return std::string(text);
    if (length < text.size()) return {};

    // The bytes before the first NUL are title text too, unless they are a byte-order mark.
    std::string title(StartsWithByteOrderMark(text) ? text.substr(2) : text);
    for (char byte : buffer.substr(text.size(), length - text.size())) {
        if (byte != '\0') title += byte;
    }
    return title;
}

bool WalkBookmarks(CMainDlg& dlg, PDBookmark bookmark, PDDoc doc) {
    return BookmarkWalk(dlg, doc).Walk(bookmark);
}

void SplitByBookmarks(CMainDlg& dlg) {
    AVDoc view = AVAppGetActiveDoc();
    if (!view) return;
    PDDoc doc = AVDocGetPDDoc(view);
    if (!doc) return;

    BookmarkWalk walk(dlg, doc);
    bool walked = false;
    DURING
    walked = walk.Walk(PDDocGetBookmarkRoot(doc));
    HANDLER
    walked = false;
    END_HANDLER
    if (!walked) AVAlertNote(kBadBookmarksAlert);

    const int pageCount = PDDocGetNumPages(walk.Document());
    if (g_szBuf[0] == '\0' || lStartPage < 0) return;
    lEndPage = std::max(pageCount - 1, lStartPage);
    dlg.ExtractPages(dlg.AquireFilename(g_szBuf), lStartPage, lEndPage);
}
