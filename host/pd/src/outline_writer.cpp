/*
 * Copies bookmarks in two passes: keptBookmarks builds a detached tree from the source outline,
 * pruning branches that lead to no copied page, with each destination rebuilt by retarget around
 * the page copy. appendItems then writes that tree as indirect dictionaries in the target after
 * the parent's last child, and appendCopiedBookmarks raises the root's /Count by the items added.
 */
#include "outline_writer.h"

#include <vector>

namespace qbhost::pd {
namespace {

struct NewBookmark {
    std::string title;
    QPDFObjectHandle destination;  // null for a title only
    std::vector<NewBookmark> children;
};

// The source destination array pointed at the copied page; its view part (/XYZ left top zoom,
// /Fit, ...) is rebuilt from its scalars, so nothing of the source document is referenced.
QPDFObjectHandle retarget(QPDFObjectHandle source, QPDFObjectHandle page) {
    QPDFObjectHandle dest = QPDFObjectHandle::newArray();
    dest.appendItem(page);
    const int n = source.getArrayNItems();
    for (int i = 1; i < n; ++i) {
        QPDFObjectHandle item = source.getArrayItem(i);
        // A scalar such as 72 or /XYZ is rebuilt from its own text as a direct object; anything
        // indirect or composite becomes null in its place, so the array keeps its length.
        dest.appendItem(item.isScalar() && !item.isIndirect()
                            ? QPDFObjectHandle::parse(item.unparse())
                            : QPDFObjectHandle::newNull());
    }
    // A destination of only a page becomes [copy /Fit].
    if (n <= 1) dest.appendItem(QPDFObjectHandle::newName("/Fit"));
    return dest;
}

std::vector<NewBookmark> keptBookmarks(const std::vector<OutlineNode>& nodes,
                                       const std::map<int, QPDFObjectHandle>& copiedPages) {
    std::vector<NewBookmark> kept;
    for (const OutlineNode& node : nodes) {
        // Children are filtered first: a bookmark whose page was not copied is still kept, without
        // destination, when any child survives.
        std::vector<NewBookmark> children = keptBookmarks(node.children, copiedPages);
        auto copy = node.destinationPage.ok() ? copiedPages.find(node.destinationPage.value())
                                              : copiedPages.end();
        if (copy == copiedPages.end() && children.empty()) continue;
        kept.push_back({node.title,
                        copy == copiedPages.end() ? QPDFObjectHandle::newNull()
                                                  : retarget(node.destination, copy->second),
                        std::move(children)});
    }
    return kept;
}

// Links items under parent after its current last child; answers the number of items added
// (all open, so each counts as visible).
int appendItems(QPDF& target, QPDFObjectHandle parent, const std::vector<NewBookmark>& items) {
    // Existing children of parent stay first; a new item has no /Last yet, so its first child goes
    // under /First.
    QPDFObjectHandle previous = parent.getKey("/Last");
    if (!previous.isDictionary()) previous = QPDFObjectHandle::newNull();
    int added = 0;
    for (const NewBookmark& bookmark : items) {
        QPDFObjectHandle item = target.makeIndirectObject(QPDFObjectHandle::newDictionary());
        item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(bookmark.title));
        item.replaceKey("/Parent", parent);
        if (!QPDFObjectHandle(bookmark.destination).isNull())
            item.replaceKey("/Dest", bookmark.destination);
        if (previous.isNull()) {
            parent.replaceKey("/First", item);
        } else {
            previous.replaceKey("/Next", item);
            item.replaceKey("/Prev", previous);
        }
        parent.replaceKey("/Last", item);
        previous = item;
        const int descendants = appendItems(target, item, bookmark.children);
        // Children are written open: /Count is their total at all levels below.
        if (descendants > 0) item.replaceKey("/Count", QPDFObjectHandle::newInteger(descendants));
        added += 1 + descendants;
    }
    return added;
}

}  // namespace

void appendCopiedBookmarks(QPDF& target, const OutlineNode& sourceRoot,
                           const std::map<int, QPDFObjectHandle>& copiedPages) {
    const std::vector<NewBookmark> kept = keptBookmarks(sourceRoot.children, copiedPages);
    if (kept.empty()) return;
    QPDFObjectHandle catalog = target.getRoot();
    QPDFObjectHandle outlines = catalog.getKey("/Outlines");
    if (!outlines.isDictionary()) {
        outlines = target.makeIndirectObject(QPDFObjectHandle::newDictionary());
        outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
        catalog.replaceKey("/Outlines", outlines);
    }
    QPDFObjectHandle oldCount = outlines.getKey("/Count");
    // The old count is taken without sign: /Count -3 with two new top-level items of one child
    // each (added 4) becomes 7.
    const long long visible = oldCount.isInteger() ? std::abs(oldCount.getIntValue()) : 0;
    const int added = appendItems(target, outlines, kept);
    outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(visible + added));
}

}  // namespace qbhost::pd
