#include "form_fields.h"

#include <Catalog.h>
#include <Object.h>
#include <PDFDoc.h>
#include <Page.h>
#include <XRef.h>

#include <map>
#include <optional>
#include <set>
#include <unordered_set>
#include <vector>

namespace qbhost::pd {
namespace {

using RefKey = std::pair<int, int>;  // object number and generation

// One field or widget object as poppler's field builder sees it.
struct FieldNode {
    bool isDict = false;
    bool hasParent = false;  // /Parent is a reference or a dictionary: a kid that is a field
    bool isWidget = false;   // /Subtype /Widget
    std::vector<Ref> kids;   // the references of /Kids, in order
    long long lookups = 1;   // objects one inherited-attribute lookup reads (itself and its
                             // /Parent chain)
};

// Walks a field tree as poppler builds it: every kid that is a field (one with a /Parent) and is
// not one of the objects on the path to it is built again under each parent that lists it, so a
// graph of fields is built once per simple path through it; a kid widget without /Parent is a
// widget of its field. Every field built costs the objects that its inherited-attribute lookups
// read. The walk stops as soon as the budget is spent.
class FieldWalk {
  public:
    explicit FieldWalk(XRef& xref) : xref_(xref) {}

    // The cost of the tree under field, or nullopt once it passes budget.
    std::optional<long long> cost(const Ref& field, long long budget) {
        spent_ = 0;
        budget_ = budget;
        std::unordered_set<int> path;  // poppler starts a top-level field with an empty path
        if (!walk(field, path)) return std::nullopt;
        return spent_;
    }

  private:
    bool charge(long long amount) {
        spent_ += amount;
        return spent_ <= budget_;
    }

    bool walk(const Ref& ref, std::unordered_set<int>& path) {
        const FieldNode& field = node(ref);
        if (!charge(field.lookups)) return false;
        bool hasFieldKids = false;
        bool hasWidgets = false;
        for (const Ref& kidRef : field.kids) {
            const FieldNode& kid = node(kidRef);
            if (!charge(1)) return false;  // the kid is read at every visit
            if (!kid.isDict || path.contains(kidRef.num)) continue;
            if (kid.hasParent) {
                if (hasWidgets) continue;  // a field holds either fields or widgets
                hasFieldKids = true;
                path.insert(kidRef.num);
                const bool within = walk(kidRef, path);
                path.erase(kidRef.num);
                if (!within) return false;
            } else if (kid.isWidget && !hasFieldKids) {
                hasWidgets = true;
                if (!charge(kid.lookups)) return false;
            }
        }
        return true;
    }

    const FieldNode& node(const Ref& ref) {
        const RefKey key{ref.num, ref.gen};
        if (auto known = nodes_.find(key); known != nodes_.end()) return known->second;
        FieldNode field;
        const Object dict = xref_.fetch(ref);
        if (dict.isDict()) {
            field.isDict = true;
            const Object& parent = dict.dictLookupNF("Parent");
            field.hasParent = parent.isRef() || parent.isDict();
            field.isWidget = dict.dictLookup("Subtype").isName("Widget");
            const Object kids = dict.dictLookup("Kids");
            for (int i = 0; kids.isArray() && i < kids.arrayGetLength(); ++i) {
                const Object& kid = kids.arrayGetNF(i);
                if (kid.isRef()) field.kids.push_back(kid.getRef());
            }
            field.lookups = 1 + parentChainLength(dict);
        }
        return nodes_.emplace(key, std::move(field)).first->second;
    }

    // The objects an inherited-attribute lookup reads above dict: its /Parent chain up to the
    // first object read before (poppler stops there), or kMaxFormFieldDepth.
    long long parentChainLength(const Object& dict) {
        std::set<int> seen;
        Object current = dict.copy();
        long long length = 0;
        while (length < kMaxFormFieldDepth) {
            const Object& parent = current.dictLookupNF("Parent");
            if (parent.isRef()) {
                if (!seen.insert(parent.getRefNum()).second) break;
                current = parent.fetch(&xref_);
            } else if (parent.isDict()) {
                current = parent.copy();
            } else {
                break;
            }
            if (!current.isDict()) break;
            ++length;
        }
        return length;
    }

    XRef& xref_;
    std::map<RefKey, FieldNode> nodes_;
    long long spent_ = 0;
    long long budget_ = 0;
};

// The fields that fit within the budget together, in their order; nullopt when all of them fit.
std::optional<Object> fieldsWithinBudget(XRef& xref, const Object& fields) {
    FieldWalk walk(xref);
    Object kept(new Array(&xref));
    long long left = kMaxFormFieldCost;
    bool leftOut = false;
    for (int i = 0; i < fields.arrayGetLength(); ++i) {
        const Object& field = fields.arrayGetNF(i);
        const std::optional<long long> cost =
            field.isRef() ? walk.cost(field.getRef(), left) : std::optional<long long>(1);
        if (!cost || *cost > left) {
            leftOut = true;
            continue;
        }
        left -= *cost;
        kept.arrayAdd(field.copy());
    }
    if (!leftOut) return std::nullopt;
    return kept;
}

}  // namespace

void boundFormFields(PDFDoc& doc, const TableRebuilds& rebuilds) {
    Object* form = doc.getCatalog()->getAcroForm();
    if (!form->isDict()) return;
    const auto measure = [&]() -> std::optional<Object> {
        const Object fields = form->dictLookup("Fields");
        if (!fields.isArray()) return std::nullopt;
        return fieldsWithinBudget(*doc.getXRef(), fields);
    };
    // A rebuild of the object table while the fields are read can make a number name another
    // object than before: the trees are then measured again, as poppler will build them.
    const int rebuildsBefore = rebuilds.count();
    std::optional<Object> kept = measure();
    if (rebuilds.count() != rebuildsBefore) kept = measure();
    if (kept) form->dictSet("Fields", std::move(*kept));
}

namespace {

// The widget annotations of page whose field trees do not fit the budget together, by reference.
std::vector<Ref> widgetsBeyondBudget(XRef& xref, Page& page) {
    const Object annots = page.getAnnotsObject();
    FieldWalk walk(xref);
    long long left = kMaxFormFieldCost;
    std::unordered_set<int> measured;  // a widget listed twice is built once
    std::vector<Ref> beyond;
    for (int i = 0; annots.isArray() && i < annots.arrayGetLength(); ++i) {
        const Object& entry = annots.arrayGetNF(i);
        if (!entry.isRef() || !measured.insert(entry.getRefNum()).second) continue;
        Object widget = entry.fetch(&xref);
        if (!widget.isDict() || !widget.dictLookup("Subtype").isName("Widget")) continue;
        if (!widget.dictLookup("Kids").isArray()) continue;  // a field of one widget costs little
        const std::optional<long long> cost = walk.cost(entry.getRef(), left);
        if (cost && *cost <= left) {
            left -= *cost;
            continue;
        }
        beyond.push_back(entry.getRef());
    }
    return beyond;
}

}  // namespace

void boundWidgetFields(PDFDoc& doc, int pageNumber, const TableRebuilds& rebuilds) {
    const auto measure = [&] {
        Page* page = doc.getPage(pageNumber);
        return page ? widgetsBeyondBudget(*doc.getXRef(), *page) : std::vector<Ref>{};
    };
    const int rebuildsBefore = rebuilds.count();
    std::vector<Ref> beyond = measure();
    if (rebuilds.count() != rebuildsBefore) beyond = measure();
    // Past the budget: the widget stays, drawn from its own appearance, without the fields under
    // it.
    XRef& xref = *doc.getXRef();
    for (const Ref& ref : beyond) {
        Object widget = xref.fetch(ref);
        widget.dictRemove("Kids");
        xref.setModifiedObject(&widget, ref);
    }
}

void boundFormAgain(PDFDoc& doc, int pageNumber, const TableRebuilds& rebuilds) {
    boundFormFields(doc, rebuilds);
    boundWidgetFields(doc, pageNumber, rebuilds);
}

}  // namespace qbhost::pd
