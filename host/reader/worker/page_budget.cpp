#include "page_budget.h"

#include <Dict.h>
#include <PDFDoc.h>

namespace qbhost::pd {
namespace {

// The price of one drawing's setup with resources (may be null): its saved state and clip, and
// every font of its resources, built again at every drawing.

long long setupCost(Dict* resources) {
    if (resources == nullptr) return kFormSetupOperators;
    const Object fonts = resources->lookup("Font");
    return kFormSetupOperators + (fonts.isDict() ? kFontSetupOperators * fonts.dictGetLength() : 0);
}

}  // namespace

void PageBudget::countSetup(Dict* resources) { operators_ += setupCost(resources); }

void PageBudget::countForm(Ref id) {
    XRefEntry* entry = id == Ref::INVALID() ? nullptr : xref_.getEntry(id.num, false);
    if (entry == nullptr) {
        countSetup(nullptr);
        return;
    }
    // Where the object lies, too: after a rebuild of the object table the number may name
    // another object.
    const FormKey key{id.num, id.gen, entry->type, entry->offset};
    auto [known, first] = formCosts_.try_emplace(key, 0);
    if (first) {
        const Object form = xref_.fetch(id);
        const Object resources =
            form.isStream() ? form.streamGetDict()->lookup("Resources") : Object(objNull);
        known->second = setupCost(resources.isDict() ? resources.getDict() : nullptr);
    }
    operators_ += known->second;
}

void PageBudget::countGlyphProcedure(GfxFont* font) {
    countSetup(font != nullptr && font->getType() == fontType3
                   ? static_cast<Gfx8BitFont*>(font)->getResources()
                   : nullptr);
}

std::string PageBudget::overrun() const {
    return glyphs_ > kMaxPageGlyphs ? std::to_string(kMaxPageGlyphs) + " glyphs"
                                    : std::to_string(kMaxPageOperators) + " operators";
}

void PageBudget::noticeRebuild() {
    if (rebuilds_ == nullptr || rebuilds_->count() == rebuildsSeen_) return;
    rebuildsSeen_ = rebuilds_->count();
    if (afterRebuild_) afterRebuild_();
}

bool PageBudget::abortCheck(void* data) {
    auto& budget = *static_cast<PageBudget*>(data);
    budget.operators_ += kOperatorsPerAbortCheck;
    budget.noticeRebuild();
    return budget.spent();
}

void displayWithinBudget(PDFDoc& doc, int pageNumber, OutputDev& device, double dpi,
                         PageBudget& budget) {
    doc.displayPage(&device, pageNumber, dpi, dpi, 0, false, true, false, &PageBudget::abortCheck,
                    &budget);
}

}  // namespace qbhost::pd
