// The bookmark split: in the three bookmark page-extract modes the ranges of a run come from the
// outline of the active document instead of from its words. Every bookmark that counts as a
// boundary (a go-to action, a title, and a nesting level the mode allows) closes the open range
// on the page before its destination and opens the next one there, named by its title; the last
// range runs to the document's last page.
//
// Called by the page scan instead of its page loop. Relies on the host's outline calls and error
// frames, and on CMainDlg::AquireFilename and CMainDlg::ExtractPages for naming and copying; it
// reads and writes lStartPage, lEndPage and g_szBuf of the run state.
#pragma once

#include <string>
#include <string_view>

#include "acro/as_types.h"

class CMainDlg;

// The walk visits no bookmark nested deeper than this below its root (one stack frame of about
// 1 KiB per level); it goes on beside them ...
inline constexpr int kMaxBookmarkDepth = 256;
// ... and gives up on an outline holding more entries than this, far above any real outline;
// each visit may extract a range, so an outline that never ends must not run on.
inline constexpr long kMaxBookmarkVisits = 1L << 18;

// Shown when the outline cannot be read or walked to its end.
inline constexpr const char* kBadBookmarksAlert = "error! please check your bookmarks are valid.";

// The whole split of the document in the active view. Does nothing without an active view or
// without its PDF document.
void SplitByBookmarks(CMainDlg& dlg);

// Visits `bookmark` and then its descendants, depth first, in the order of the tree; `doc` is
// the document whose pages the destinations name. A host error inside one visit ends that visit
// only, and so does a child met before (the outline loops back on itself): the walk goes on with
// the next sibling of the visit. When the source is reopened while a range is copied, the walk
// goes on with the reopened document's bookmarks at the same place. Answers false when the walk
// stopped early at the visit bound.
[[nodiscard]] bool WalkBookmarks(CMainDlg& dlg, PDBookmark bookmark, PDDoc doc);

// A bookmark's title made into plain text from the whole title buffer (`buffer`, its full size)
// and the length the host answered for it. A title that holds NUL bytes (text stored as UTF-16)
// is re-assembled from its bytes up to that length without the NULs and without a leading
// byte-order mark; a length below the text's own (its bytes before the first NUL) gives the
// empty title.
std::string AssembleBookmarkTitle(std::string_view buffer, ASInt32 answered);
