// The bookmark tree (outline) of a Document, read once into plain values.
// Built by Document::outline(), which walks /First and /Next itself, refuses a tree that loops
// or nests deeper than kMaxOutlineDepth, and resolves each entry's destination to a page index.
// The host's bookmark, action and destination handles point into this tree.
#pragma once

#include <string>
#include <vector>

#include "qbhost/pd/result.h"

namespace qbhost::pd {

// Deepest nesting level accepted; a deeper tree is an error, never a silent cut.
inline constexpr int kMaxOutlineDepth = 100;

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
    // document (named destination missing, page not in the page tree, malformed array). For the
    // other kinds: an error saying there is no destination.
    Result<int> destinationPage = Error{ErrorKind::BadDestination, "no destination"};
    std::vector<OutlineItem> children;  // in /First, /Next order
};

}  // namespace qbhost::pd
