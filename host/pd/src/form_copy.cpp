#include "form_copy.h"

#include <qpdf/QPDFMatrix.hh>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace qbhost::pd {
namespace {

bool holdsWidget(QPDFObjectHandle page) {
    QPDFObjectHandle annotations = page.getKey("/Annots");
    if (!annotations.isArray()) return false;
    for (QPDFObjectHandle annotation : annotations.aitems()) {
        if (annotation.isDictionary() && annotation.getKey("/Subtype").isNameAndEquals("/Widget"))
            return true;
    }
    return false;
}

// The form's defaults that fields inherit, set on a form that the copy made: the copied fields
// read them as they read them in the source.
void carryDefaults(QPDFObjectHandle from, QPDFObjectHandle to) {
    if (QPDFObjectHandle da = from.getKey("/DA"); da.isString())
        to.replaceKey("/DA", QPDFObjectHandle::newString(da.getStringValue()));
    if (QPDFObjectHandle q = from.getKey("/Q"); q.isInteger())
        to.replaceKey("/Q", QPDFObjectHandle::newInteger(q.getIntValue()));
}

}  // namespace

bool holdsFormWidgets(QPDF& source, const std::vector<QPDFObjectHandle>& pages) {
    if (!source.getRoot().getKey("/AcroForm").isDictionary()) return false;
    for (QPDFObjectHandle page : pages)
        if (holdsWidget(page)) return true;
    return false;
}

long long annotationsOfAllPages(QPDF& source) {
    long long count = 0;
    for (const QPDFObjectHandle& page : source.getAllPages()) {
        QPDFObjectHandle annotations = QPDFObjectHandle(page).getKey("/Annots");
        if (annotations.isArray()) count += annotations.getArrayNItems();
    }
    return count;
}

void carryFormFields(QPDF& target, QPDF& source, QPDFAcroFormDocumentHelper& sourceForm,
                     const std::vector<CopiedPage>& pages) {
    // All annotations of the pages with widgets in one list, so that qpdf makes one copy of a
    // field whose widgets lie on several of them; each page's share of the list, in order.
    QPDFObjectHandle annotations = QPDFObjectHandle::newArray();
    std::vector<std::pair<QPDFObjectHandle, int>> shares;
    for (CopiedPage page : pages) {
        if (!holdsWidget(page.original)) continue;
        int count = 0;
        for (QPDFObjectHandle annotation : page.original.getKey("/Annots").aitems()) {
            if (!annotation.isDictionary()) continue;  // neither an annotation nor kept by qpdf
            annotations.appendItem(annotation);
            ++count;
        }
        shares.emplace_back(page.copy, count);
    }
    if (shares.empty()) return;

    const bool hadForm = target.getRoot().getKey("/AcroForm").isDictionary();
    QPDFAcroFormDocumentHelper targetForm(target);
    std::vector<QPDFObjectHandle> newAnnotations;
    std::vector<QPDFObjectHandle> newFields;
    std::set<QPDFObjGen> sourceFields;
    targetForm.transformAnnotations(annotations, newAnnotations, newFields, sourceFields,
                                    QPDFMatrix(), &source, &sourceForm);
    if (static_cast<int>(newAnnotations.size()) != annotations.getArrayNItems()) {
        throw std::logic_error("the form helper made " + std::to_string(newAnnotations.size()) +
                               " annotations of " + std::to_string(annotations.getArrayNItems()));
    }
    auto next = newAnnotations.begin();
    for (auto& [copy, count] : shares) {
        copy.replaceKey("/Annots", QPDFObjectHandle::newArray(
                                       std::vector<QPDFObjectHandle>(next, next + count)));
        next += count;
    }
    targetForm.addAndRenameFormFields(newFields);
    QPDFObjectHandle form = target.getRoot().getKey("/AcroForm");
    if (!hadForm && form.isDictionary()) carryDefaults(source.getRoot().getKey("/AcroForm"), form);
}

}  // namespace qbhost::pd
