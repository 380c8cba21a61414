// Keeps poppler's form reader within bounds. poppler builds one field object for every path
// through the document's field tree, so a tree that lists the same kid under several parents
// costs it exponential time and memory (26 levels of two shared kids: 2^26 objects, for ever).
// Every poppler document the host opens goes through it before its first page is displayed
// (displaying a page builds the form): the text reader's and the viewer's page renderer's.
#pragma once

class PDFDoc;

namespace qbhost::pd {

// What poppler may spend on a document's whole form: the field and widget objects it builds,
// each counted as often as its depth (it looks inherited attributes up through every ancestor).
// About half a second of poppler's time; a form of 10,000 fields three levels deep stays within.
inline constexpr long long kMaxFormFieldCost = 50000;
// Deeper field trees than this are not built either (poppler recurses once per level).
inline constexpr int kMaxFormFieldDepth = 256;

// Leaves out of poppler's view of the form (the catalog's /AcroForm /Fields) every top-level
// field whose tree would take poppler past the bounds above; the other fields stay, in their
// order. The page's widget annotations are still drawn from their own appearance streams.
void boundFormFields(PDFDoc& doc);

}  // namespace qbhost::pd
