// The depth of a document's page tree, measured without recursion before qpdf is asked for the
// pages: qpdf's own page walk recurses once a level, so a tree nested deeply enough (a damaged
// or hostile file) would overflow the stack. Nodes may be shared, so the depth is the longest
// path whatever order a walk takes: each node's depth is measured once and remembered. Any other
// tree of /Kids (a name tree) is measured the same way.
// Used by Document::open() and by the bookmark reader's lookup of named destinations.
#pragma once

#include <qpdf/QPDF.hh>

#include "qbhost/pd/reader_budgets.h"

namespace qbhost::pd {

// The number of /Pages levels (nodes with /Kids) on the longest path from the catalog's /Pages
// through /Kids; a kid that leads back to a node on the path (a loop) is not followed. Stops
// once `limit` is passed, with a number above it.
int pageTreeDepth(QPDF& pdf, int limit = kMaxPageTreeDepth);

// The same for the tree of /Kids under root: the number of nodes with /Kids on its longest path.
int kidsTreeDepth(QPDFObjectHandle root, int limit);

}  // namespace qbhost::pd
