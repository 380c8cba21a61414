// Reads a document's bookmark tree with qpdf: walks /First and /Next with loop detection and a
// depth bound, decodes titles to UTF-8, and resolves each destination (explicit arrays, named
// destinations in /Dests and in the /Names tree, GoTo actions) to a page index. A /Names tree
// nested deeper than kMaxNameTreeDepth is not looked up in: the destinations it would define
// are errors that say so.
// Used by Document::outline() and by the bookmark copy of Document::insertPages().
#pragma once

#include <qpdf/QPDF.hh>
#include <string>
#include <vector>

#include "qbhost/pd/outline.h"

namespace qbhost::pd {

// One bookmark as read, with what the public OutlineItem leaves out.
struct OutlineNode {
    std::string title;
    OutlineAction action = OutlineAction::None;
    Result<int> destinationPage = Error{ErrorKind::BadDestination, "no destination"};
    // The resolved destination array ([page /XYZ left top zoom], ...) when destinationPage is ok.
    QPDFObjectHandle destination;
    std::vector<OutlineNode> children;
};

// The root node stands for the outline dictionary (a bare root when there is none). A loop, a
// damaged entry or nesting deeper than kMaxOutlineDepth only ends the chain it is in. BadOutline
// (naming displayName) only when the document's catalog or page list cannot be read.
Result<OutlineNode> readOutline(QPDF& pdf, const std::string& displayName);

// The public tree of a node, the node at nesting level `level` (the root -1).
OutlineItem toOutlineItem(const OutlineNode& node, int level);

}  // namespace qbhost::pd
