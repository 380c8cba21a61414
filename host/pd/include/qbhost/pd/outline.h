// The bookmark tree (outline) of a Document, read once into plain values.
// Built by Document::outline(), which walks /First and /Next itself and resolves each entry's
// destination to a page index. A damaged outline gives what can be read of it: a chain of
// entries ends where it loops back to an entry reached before or meets a damaged entry, and
// nothing deeper than kMaxOutlineDepth levels is read; the rest of the tree is kept.
// The host's bookmark, action and destination handles point into this tree.
#pragma once

#include <string>
#include <vector>

#include "qbhost/pd/result.h"

namespace qbhost::pd {

// Levels read below the root: far deeper than real outlines, and deeper than a plug-in's walk
// goes (so its own bound applies), while the recursive reading stays well within the stack.
inline constexpr int kMaxOutlineDepth = 1024;

enum class OutlineAction {
    None,   // neither /Dest nor /A
    GoTo,   // /Dest, or an /A GoTo action: destinationPage tells where it leads
    Other,  // an action of another type (URI, JavaScript, a remote GoTo, ...)
};

struct OutlineItem {
    std::string title;  // UTF-8, from PDFDocEncoding or UTF-16BE with BOM; may hold NUL bytes
    int level = -1;     // the root is -1, its children 0, their children 1, ...
    OutlineAction action = OutlineAction::None;
    // For GoTo: the 0-based page index of the destination, or why it names no page of the
    // document (named destination missing or in a name tree too deep to look up in, page not in
    // the page tree, malformed array). For the other kinds: an error saying there is no
    // destination.
    Result<int> destinationPage = Error{ErrorKind::BadDestination, "no destination"};
    std::vector<OutlineItem> children;  // in /First, /Next order
};

}  // namespace qbhost::pd
