#include "page_tree_depth.h"

#include <set>
#include <utility>
#include <vector>

namespace qbhost::pd {

int pageTreeDepth(QPDF& pdf, int limit) {
    std::vector<std::pair<QPDFObjectHandle, int>> pending{{pdf.getRoot().getKey("/Pages"), 1}};
    std::set<QPDFObjGen> seen;
    int deepest = 0;
    while (!pending.empty()) {
        auto [node, depth] = std::move(pending.back());
        pending.pop_back();
        if (!node.isDictionary()) continue;
        if (node.isIndirect() && !seen.insert(node.getObjGen()).second) continue;
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (!kids.isArray()) continue;
        deepest = std::max(deepest, depth);
        if (deepest > limit) return deepest;
        for (int i = 0, n = kids.getArrayNItems(); i < n; ++i) {
            pending.emplace_back(kids.getArrayItem(i), depth + 1);
        }
    }
    return deepest;
}

}  // namespace qbhost::pd
