// The depth of a document's page tree, measured without recursion before qpdf is asked for the
// pages: qpdf's own page walk recurses once a level, so a tree nested deeply enough (a damaged
// or hostile file) would overflow the stack. Used by Document::open().
#pragma once

#include <qpdf/QPDF.hh>

#include "qbhost/pd/reader_budgets.h"

namespace qbhost::pd {

// The number of /Pages levels above the deepest node reached from the catalog's /Pages through
// /Kids, each node counted once; stops counting once `limit` is passed.
int pageTreeDepth(QPDF& pdf, int limit = kMaxPageTreeDepth);

}  // namespace qbhost::pd
