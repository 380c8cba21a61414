// Brings bookmarks along with copied pages: picks the source bookmarks that lead into the copied
// pages and appends them, pointed at the copies, to the target document's outline.
// Used by Document::insertPages() with its keep-bookmarks flag.
#pragma once

#include <map>
#include <qpdf/QPDF.hh>

#include "outline_reader.h"

namespace qbhost::pd {

// copiedPages: source page index -> the copy of that page in target. A bookmark is kept when it
// leads into a copied page, or (as a title without destination) when one of its descendants is.
// Kept bookmarks follow the target's own top-level bookmarks, in the source's order.
void appendCopiedBookmarks(QPDF& target, const OutlineNode& sourceRoot,
                           const std::map<int, QPDFObjectHandle>& copiedPages);

}  // namespace qbhost::pd
