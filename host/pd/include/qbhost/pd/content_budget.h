// Measures what a page's content expands to before poppler's text device draws it: the operators
// of its content streams and of every form XObject it draws (a form drawn by two Do operators of
// a form that is itself drawn twice counts four times), the glyph bytes of the text-showing
// operators, and the normal appearances of its annotations. Forms that draw each other twice at
// every level put 2^n glyphs on one page from a few KB of file; the text device needs time and
// memory beyond all proportion for them, so such a page is left unread instead.
// Used before a page is displayed by the text reader and by the viewer's page renderer; reads
// through poppler's objects.
#pragma once

#include "qbhost/pd/reader_budgets.h"

class PDFDoc;

namespace qbhost::pd {

// Each form drawn counts as this many operators: poppler's drawing of a form costs about that.
inline constexpr long long kFormDrawOperators = 32;

struct ContentCost {
    long long glyphs = 0;
    long long operators = 0;
    bool withinBudget() const { return glyphs <= kMaxPageGlyphs && operators <= kMaxPageOperators; }
};

// What page pageNumber (from 1) expands to; counting stops soon after a budget is passed.
ContentCost measurePageContent(PDFDoc& doc, int pageNumber);

}  // namespace qbhost::pd
