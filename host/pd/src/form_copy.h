// Brings the form fields of copied pages along. qpdf's page copy takes a page's widget
// annotations but not the fields they belong to, which only the catalog's /AcroForm lists: the
// copies' widgets would belong to no form, and where the source asks viewers to draw the values
// anew (NeedAppearances) the filled-in values would no longer show. This gives the copied pages
// fresh annotations and fields of their own, made by qpdf's form helper as it makes them for
// copied pages, adds the fields to the target's /AcroForm (renaming those whose names clash with
// fields already there, as an output that ranges are appended to holds), and carries the source
// form's NeedAppearances, DR, DA and Q.
// Used by Document::insertPages(); relies on qpdf's QPDFAcroFormDocumentHelper.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <vector>

namespace qbhost::pd {

// Whether source has a form and one of pages holds a widget annotation: only then is there
// anything to bring along. Reads the catalog and, when there is a form, the pages' annotations.
bool holdsFormWidgets(QPDF& source, const std::vector<QPDFObjectHandle>& pages);

// What qpdf's form helper reads of source before it can tell which field a widget belongs to:
// every annotation that the document's pages list.
long long annotationsOfAllPages(QPDF& source);

struct CopiedPage {
    QPDFObjectHandle original;  // in the source
    QPDFObjectHandle copy;      // in the target, as the page copy made it
};

// Gives the copies of the pages that hold widgets the annotations and form fields described
// above. Fields that one widget of the pages belongs to stay one field, also where its widgets
// lie on several of the pages. Throws what qpdf throws.
void carryFormFields(QPDF& target, QPDF& source, QPDFAcroFormDocumentHelper& sourceForm,
                     const std::vector<CopiedPage>& pages);

}  // namespace qbhost::pd
