// Keeps poppler's form reader within bounds. poppler builds one field object for every simple
// path through a field tree or graph, so a tree that lists the same kid under several parents
// costs it exponential time and memory (26 levels of two shared kids: 2^26 objects, for ever),
// and so does a graph whose fields list each other. It builds the trees of the form's /Fields
// once per document, and the tree under every widget annotation of a page that the form does not
// hold when the page's annotations are first read. Every poppler document the host opens goes
// through boundFormFields before its first page is displayed, and every page through
// boundWidgetFields before it is first displayed: the text reader's and the viewer's renderer's.
#pragma once

#include "poppler_setup.h"
#include "qbhost/pd/reader_budgets.h"

class PDFDoc;

namespace qbhost::pd {

// kMaxFormFieldCost (reader_budgets.h) is what poppler may spend on a document's form, and again
// on the fields under one page's widget annotations: the objects it reads while building them,
// counted as it walks (every kid at every visit, and for every field and widget built its
// /Parent chain, which its inherited-attribute lookups read).

// /Parent chains are counted up to this many levels.
inline constexpr int kMaxFormFieldDepth = 256;

// Leaves out of poppler's view of the form (the catalog's /AcroForm /Fields) every top-level
// field whose tree would take poppler past the budget above; the other fields stay, in their
// order. The page's widget annotations are still drawn from their own appearance streams.
// The trees are measured as poppler will build them: when reading them made poppler rebuild
// the object table (rebuilds, doc's own, counted up), they are measured again on the rebuilt one.
void boundFormFields(PDFDoc& doc, const TableRebuilds& rebuilds);

// For page pageNumber (from 1) before poppler first reads its annotations: every widget
// annotation whose field tree (/Kids) would take poppler past the budget, counted over the
// page's widgets together, loses its /Kids in poppler's view; the widget itself is still drawn.
// Measured again, as above, when reading the page's widgets made poppler rebuild its table.
void boundWidgetFields(PDFDoc& doc, int pageNumber, const TableRebuilds& rebuilds);

// Both bounds again, for the form and for page pageNumber's widgets: after poppler rebuilt the
// object table while the page was drawn, before it reads the page's annotations.
void boundFormAgain(PDFDoc& doc, int pageNumber, const TableRebuilds& rebuilds);

}  // namespace qbhost::pd
