#include "outline_reader.h"

#include <exception>
#include <map>
#include <optional>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <set>

#include "page_tree_depth.h"
#include "qbhost/pd/reader_budgets.h"

namespace qbhost::pd {
namespace {

class OutlineWalker {
  public:
    OutlineWalker(QPDF& pdf, std::string displayName)
        : pdf_(pdf), displayName_(std::move(displayName)) {
        const auto& pages = pdf_.getAllPages();
        for (size_t i = 0; i < pages.size(); ++i) {
            pageIndex_[pages[i].getObjGen()] = static_cast<int>(i);
        }
    }

    OutlineNode readRoot() {
        OutlineNode root;
        QPDFObjectHandle outlines = pdf_.getRoot().getKey("/Outlines");
        if (!outlines.isDictionary()) return root;
        enter(outlines);
        readChildren(outlines, 0, root.children);
        return root;
    }

  private:
    // Marks an item as visited; false when it was reached before (the outline loops back or
    // shares the item).
    bool enter(QPDFObjectHandle item) {
        if (!item.isIndirect()) return true;  // a direct object cannot be reached twice
        return visited_.insert(item.getObjGen()).second;
    }

    // Reads the children of `parent` as far as they can be read: the chain ends at an entry
    // reached before, at one that cannot be read, and below kMaxOutlineDepth levels. What comes
    // before such an entry, and the siblings of its parent, are kept.
    void readChildren(QPDFObjectHandle parent, int level, std::vector<OutlineNode>& out) {
        if (level >= kMaxOutlineDepth) return;
        try {
            for (QPDFObjectHandle item = parent.getKey("/First"); item.isDictionary();
                 item = item.getKey("/Next")) {
                if (!enter(item)) return;
                OutlineNode node = readItem(item);
                readChildren(item, level + 1, node.children);
                out.push_back(std::move(node));
            }
        } catch (const std::exception&) {
            // A damaged object in the chain (qpdf raises while reading it) ends this chain only.
        }
    }

    OutlineNode readItem(QPDFObjectHandle item) {
        OutlineNode node;
        QPDFObjectHandle title = item.getKey("/Title");
        if (title.isString()) node.title = title.getUTF8Value();

        QPDFObjectHandle dest = item.getKey("/Dest");
        QPDFObjectHandle action = item.getKey("/A");
        if (!dest.isNull()) {
            node.action = OutlineAction::GoTo;
        } else if (action.isDictionary()) {
            if (action.getKey("/S").isNameAndEquals("/GoTo")) {
                node.action = OutlineAction::GoTo;
                dest = action.getKey("/D");
            } else {
                node.action = OutlineAction::Other;
                node.destinationPage = Error{ErrorKind::BadDestination,
                                             itemName(node) + ": its action goes to no page"};
            }
        }
        if (node.action == OutlineAction::GoTo) {
            try {
                resolve(dest, node);
            } catch (const std::exception& e) {
                node.destinationPage =
                    Error{ErrorKind::BadDestination,
                          itemName(node) + ": its destination cannot be read (" + e.what() + ")"};
            }
        }
        return node;
    }

    void resolve(QPDFObjectHandle dest, OutlineNode& node) {
        QPDFObjectHandle array = dest;
        if (dest.isName() || dest.isString()) {
            array = namedDestination(dest);
            if (array.isNull()) {
                node.destinationPage =
                    Error{ErrorKind::BadDestination,
                          itemName(node) + ": the named destination '" +
                              (dest.isName() ? dest.getName().substr(1) : dest.getUTF8Value()) +
                              "' is not defined"};
                return;
            }
        }
        if (array.isDictionary()) array = array.getKey("/D");
        if (!array.isArray() || array.getArrayNItems() == 0) {
            node.destinationPage =
                Error{ErrorKind::BadDestination, itemName(node) + ": its destination is malformed"};
            return;
        }
        QPDFObjectHandle target = array.getArrayItem(0);
        const int pageCount = static_cast<int>(pageIndex_.size());
        if (target.isInteger()) {
            // Not allowed for a local destination, but written by some producers: a page index.
            const long long index = target.getIntValue();
            if (index < 0 || index >= pageCount) {
                node.destinationPage = Error{
                    ErrorKind::BadDestination,
                    itemName(node) + ": its destination names page " + std::to_string(index + 1) +
                        " of a document with " + std::to_string(pageCount) + " pages"};
                return;
            }
            node.destinationPage = static_cast<int>(index);
        } else {
            auto found =
                target.isIndirect() ? pageIndex_.find(target.getObjGen()) : pageIndex_.end();
            if (found == pageIndex_.end()) {
                node.destinationPage =
                    Error{ErrorKind::BadDestination,
                          itemName(node) + ": its destination is not a page of the document"};
                return;
            }
            node.destinationPage = found->second;
        }
        node.destination = array;
    }

    // The destination named by a name (catalog /Dests) or a string (the /Names /Dests tree);
    // each form is also looked up in the other place, as viewers do. Null when not defined.
    QPDFObjectHandle namedDestination(QPDFObjectHandle name) {
        QPDFObjectHandle root = pdf_.getRoot();
        const std::string key = name.isName() ? name.getName().substr(1) : name.getUTF8Value();
        QPDFObjectHandle found = QPDFObjectHandle::newNull();
        QPDFObjectHandle dests = root.getKey("/Dests");
        if (dests.isDictionary() && dests.hasKey("/" + key)) {
            found = dests.getKey("/" + key);
        }
        if (found.isNull()) {
            QPDFObjectHandle tree = root.getKey("/Names").getKey("/Dests");
            if (tree.isDictionary()) {
                requireShallowNameTree(tree);
                QPDFObjectHandle value;
                if (QPDFNameTreeObjectHelper(tree, pdf_, false).findObject(key, value))
                    found = value;
            }
        }
        return found;
    }

    // A lookup follows one path of /Kids down the tree, at a cost that grows with its length:
    // throws, naming the bound, when the /Dests tree (measured once) nests deeper than that.
    void requireShallowNameTree(QPDFObjectHandle tree) {
        if (!destsTreeShallow_)
            destsTreeShallow_ = kidsTreeDepth(tree, kMaxNameTreeDepth) <= kMaxNameTreeDepth;
        if (!*destsTreeShallow_) {
            throw std::runtime_error(
                "the /Dests name tree that would define it is nested more than " +
                std::to_string(kMaxNameTreeDepth) + " levels deep, so nothing is looked up in it");
        }
    }

    std::string itemName(const OutlineNode& node) const {
        return displayName_ + ": bookmark '" + node.title + "'";
    }

    QPDF& pdf_;
    std::string displayName_;
    std::map<QPDFObjGen, int> pageIndex_;
    std::set<QPDFObjGen> visited_;
    std::optional<bool> destsTreeShallow_;  // once the /Dests name tree was walked
};

}  // namespace

Result<OutlineNode> readOutline(QPDF& pdf, const std::string& displayName) {
    try {
        return OutlineWalker(pdf, displayName).readRoot();
    } catch (const std::exception& e) {
        return Error{ErrorKind::BadOutline,
                     displayName + ": the bookmarks cannot be read (" + e.what() + ")"};
    }
}

OutlineItem toOutlineItem(const OutlineNode& node, int level) {
    OutlineItem item;
    item.title = node.title;
    item.level = level;
    item.action = node.action;
    item.destinationPage = node.destinationPage;
    item.children.reserve(node.children.size());
    for (const OutlineNode& child : node.children) {
        item.children.push_back(toOutlineItem(child, level + 1));
    }
    return item;
}

}  // namespace qbhost::pd
