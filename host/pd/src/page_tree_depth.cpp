#include "page_tree_depth.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace qbhost::pd {
namespace {

// A /Pages node on the path being walked: its kids, the next to visit, and the most levels
// found below it so far.
struct Frame {
    QPDFObjectHandle kids;
    int next = 0;
    int below = 0;
    QPDFObjGen id;  // not indirect for a node written in its parent
};

class DepthWalk {
  public:
    explicit DepthWalk(int limit) : limit_(limit) {}

    int levels(QPDFObjectHandle root) {
        if (std::optional<int> known = enter(root)) return *known;
        while (!path_.empty()) {
            if (static_cast<int>(path_.size()) > limit_) return static_cast<int>(path_.size());
            const std::size_t at = path_.size() - 1;
            if (path_[at].next < path_[at].kids.getArrayNItems()) {
                QPDFObjectHandle kid = path_[at].kids.getArrayItem(path_[at].next++);
                if (std::optional<int> known = enter(kid))
                    path_[at].below = std::max(path_[at].below, *known);
                continue;
            }
            const Frame done = path_.back();
            path_.pop_back();
            const int own = done.below + 1;
            if (own > limit_) return own;
            if (done.id.isIndirect()) {
                levels_[done.id] = own;
                onPath_.erase(done.id);
            }
            if (path_.empty()) return own;
            path_.back().below = std::max(path_.back().below, own);
        }
        return 0;
    }

  private:
    // The levels of node when they are known (none for a page or a loop back onto the path);
    // otherwise node goes on the path and nullopt.
    std::optional<int> enter(QPDFObjectHandle node) {
        if (!node.isDictionary()) return 0;
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (!kids.isArray()) return 0;
        const QPDFObjGen id = node.isIndirect() ? node.getObjGen() : QPDFObjGen();
        if (id.isIndirect()) {
            if (auto known = levels_.find(id); known != levels_.end()) return known->second;
            if (!onPath_.insert(id).second) return 0;
        }
        path_.push_back(Frame{kids, 0, 0, id});
        return std::nullopt;
    }

    int limit_;
    std::vector<Frame> path_;
    std::set<QPDFObjGen> onPath_;
    std::map<QPDFObjGen, int> levels_;  // of every node walked to its end
};

}  // namespace

int pageTreeDepth(QPDF& pdf, int limit) {
    return kidsTreeDepth(pdf.getRoot().getKey("/Pages"), limit);
}

int kidsTreeDepth(QPDFObjectHandle root, int limit) { return DepthWalk(limit).levels(root); }

}  // namespace qbhost::pd
