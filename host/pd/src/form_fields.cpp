#include "qbhost/pd/form_fields.h"

#include <Catalog.h>
#include <Object.h>
#include <PDFDoc.h>
#include <XRef.h>

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_set>

namespace qbhost::pd {
namespace {

// What poppler builds for the field tree under a field: one object for the field and, for every
// kid (a reference, not one of its own ancestors), the objects under that kid once per time it is
// listed. poppler looks inherited attributes up through every ancestor, so an object's cost is
// its depth (1 for a top-level field). Each field is fetched once.
class FieldTrees {
  public:
    explicit FieldTrees(XRef& xref) : xref_(xref) {}

    // The cost of the tree of a top-level field; kTooDear past either bound.
    long long cost(const Ref& field) { return measure(field, 0).cost(0); }

    static constexpr long long kTooDear = kMaxFormFieldCost + 1;

  private:
    struct Tree {
        long long objects = 0;
        long long levelSum = 0;  // the objects' depths counted from the tree's root as 1
        int levels = 0;
        long long cost(int depth) const {
            if (depth + levels - 1 > kMaxFormFieldDepth) return kTooDear;
            return std::min(kTooDear, objects * depth + levelSum);
        }
    };
    static constexpr Tree kTooDearTree{kTooDear, kTooDear, 1};

    Tree measure(const Ref& field, int depth) {
        if (depth > kMaxFormFieldDepth) return kTooDearTree;
        // The same number with another generation is another object (or none at all).
        const auto key = std::make_pair(field.num, field.gen);
        if (auto known = trees_.find(key); known != trees_.end()) return known->second;
        if (!ancestors_.insert(field.num).second) return {};  // a loop: poppler stops there too
        Tree tree{1, 1, 1};
        const Object dict = xref_.fetch(field);
        const Object kids = dict.isDict() ? dict.dictLookup("Kids") : Object(objNull);
        for (int i = 0; kids.isArray() && i < kids.arrayGetLength(); ++i) {
            const Object& kid = kids.arrayGetNF(i);
            if (!kid.isRef()) continue;
            const Tree below = measure(kid.getRef(), depth + 1);
            tree.objects = std::min(kTooDear, tree.objects + below.objects);
            tree.levelSum = std::min(kTooDear, tree.levelSum + below.levelSum + below.objects);
            tree.levels = std::max(tree.levels, below.levels + 1);
            if (tree.cost(depth) == kTooDear) {
                tree = kTooDearTree;
                break;
            }
        }
        ancestors_.erase(field.num);
        trees_.emplace(key, tree);
        return tree;
    }

    XRef& xref_;
    std::map<std::pair<int, int>, Tree> trees_;  // by object number and generation
    std::unordered_set<int> ancestors_;          // of the field being measured
};

// The fields that fit within the bounds, in their order; nullopt when all of them fit.
std::optional<Object> fieldsWithinBounds(XRef& xref, const Object& fields) {
    FieldTrees trees(xref);
    Object kept(new Array(&xref));
    long long total = 0;
    bool leftOut = false;
    for (int i = 0; i < fields.arrayGetLength(); ++i) {
        const Object& field = fields.arrayGetNF(i);
        const long long size = field.isRef() ? trees.cost(field.getRef()) : 1;
        if (total + size > kMaxFormFieldCost) {
            leftOut = true;
            continue;
        }
        total += size;
        kept.arrayAdd(field.copy());
    }
    if (!leftOut) return std::nullopt;
    return kept;
}

}  // namespace

void boundFormFields(PDFDoc& doc) {
    Object* form = doc.getCatalog()->getAcroForm();
    if (!form->isDict()) return;

    // In a damaged file, reading a field can make poppler rebuild the cross-reference table, after
    // which a number may name another object than before. The first walk reads every object the
    // form would read, so that such a rebuild happens during it; the second measures the trees as
    // poppler will then build them.
    std::optional<Object> kept;
    for (int walk = 0; walk < 2; ++walk) {
        const Object fields = form->dictLookup("Fields");
        if (!fields.isArray()) return;
        kept = fieldsWithinBounds(*doc.getXRef(), fields);
    }
    if (kept) form->dictSet("Fields", std::move(*kept));
}

}  // namespace qbhost::pd
