#include "engine/bookmark_split.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "acro/host_calls.h"
#include "dialogs/main_dlg.h"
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

// One walk over an outline, with what it needs to notice a loop or an outline without end.
class BookmarkWalk {
  public:
    BookmarkWalk(CMainDlg& dlg, PDDoc doc) : dlg_(dlg), doc_(doc) {}

    // One visit and its descendants; false when the walk must stop.
    bool Visit(PDBookmark bookmark, int depth) {
        if (depth > kMaxBookmarkDepth || visits_ >= kMaxBookmarkVisits) return false;
        if (!seen_.insert(bookmark).second) return false;  // met before: the outline loops
        ++visits_;

        bool goOn = true;
        DURING
        goOn = VisitInFrame(bookmark, depth);
        HANDLER
        // A failure of this visit (its destination, or the naming or copy of the range it
        // closes) ends this visit only: the walk goes on with the next sibling.
        END_HANDLER
        return goOn;
    }

  private:
    bool VisitInFrame(PDBookmark bookmark, int depth) {
        if (!PDBookmarkIsValid(bookmark)) return true;

        char title[kTitleBufferSize] = {};
        ASInt32 answered = PDBookmarkGetTitle(bookmark, title, kTitleBufferSize);
        PDXlateToHost(title, title, static_cast<ASInt32>(strnlen(title, sizeof title)));
        const std::string name =
            AssembleBookmarkTitle(std::string_view(title, sizeof title), answered);

        PDAction action = PDBookmarkGetAction(bookmark);
        const bool levelAllows = LevelAllowsBoundary(dlg_, bookmark);
        if (PDActionIsValid(action)) {
            const int page = DestinationPage(action, doc_);
            if (levelAllows && !name.empty()) {
                CloseOpenRange(dlg_, page);
                CopyToBuffer(g_szBuf, name);
                lStartPage = page;
            }
        }

        if (!PDBookmarkHasChildren(bookmark)) return true;
        for (PDBookmark child = PDBookmarkGetFirstChild(bookmark); PDBookmarkIsValid(child);
             child = PDBookmarkGetNext(child)) {
            if (!Visit(child, depth + 1)) return false;
        }
        return true;
    }

    CMainDlg& dlg_;
    PDDoc doc_;
    std::unordered_set<PDBookmark> seen_;
    long visits_ = 0;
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
    BookmarkWalk walk(dlg, doc);
    return walk.Visit(bookmark, 0);
}

void SplitByBookmarks(CMainDlg& dlg) {
    AVDoc view = AVAppGetActiveDoc();
    if (!view) return;
    PDDoc doc = AVDocGetPDDoc(view);
    if (!doc) return;

    bool walked = false;
    DURING
    walked = WalkBookmarks(dlg, PDDocGetBookmarkRoot(doc), doc);
    HANDLER
    walked = false;
    END_HANDLER
    if (!walked) AVAlertNote(kBadBookmarksAlert);

    const int pageCount = PDDocGetNumPages(doc);
    if (g_szBuf[0] == '\0' || lStartPage < 0) return;
    lEndPage = std::max(pageCount - 1, lStartPage);
    dlg.ExtractPages(dlg.AquireFilename(g_szBuf), lStartPage, lEndPage);
}
