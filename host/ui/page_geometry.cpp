/*
 * Maps points of a page's default user space into its rendered image: each point is taken relative
 * to the CropBox with y flipped downwards, then turned by the page's rotation. `QuadOnImage`
 * bounds the four mapped corners and scales them to pixels, and `DisplaySize` gives the matching
 * turned page size.
 */
#include "ui/page_geometry.h"

#include <QPointF>
#include <algorithm>

namespace qbviewer {
namespace {

// A point of user space in the shown page, in points, origin top-left, y down.
QPointF ShownPoint(const qbhost::pd::Point& point, const qbhost::pd::PageInfo& page) {
    const qbhost::pd::Rect& crop = page.cropBox;
    double width = crop.right - crop.left;
    double height = crop.top - crop.bottom;
    // For CropBox 0 0 612 792 and point (100, 700): x = 100, y = 92; at rotation 90 it shows at
    // (792 − 92, 100) = (700, 100).
    double x = point.h - crop.left;  // unturned, y down
    double y = crop.top - point.v;
    switch (page.rotation) {
        case 90:
            return {height - y, x};
        case 180:
            return {width - x, height - y};
        case 270:
            return {y, width - x};
        default:
            return {x, y};
    }
}

}  // namespace

QSizeF DisplaySize(const qbhost::pd::PageInfo& page) {
    double width = page.cropBox.right - page.cropBox.left;
    double height = page.cropBox.top - page.cropBox.bottom;
    // A quarter turn swaps width and height.
    if (page.rotation == 90 || page.rotation == 270) std::swap(width, height);
    return {width, height};
}

QRectF QuadOnImage(const qbhost::pd::Quad& quad, const qbhost::pd::PageInfo& page, double scale) {
    QPointF corners[] = {ShownPoint(quad.topLeft, page), ShownPoint(quad.topRight, page),
                         ShownPoint(quad.bottomLeft, page), ShownPoint(quad.bottomRight, page)};
    // Turning can move any corner to the top-left, so the rectangle is the bounds of all four.
    double left = corners[0].x(), right = left, top = corners[0].y(), bottom = top;
    for (const QPointF& corner : corners) {
        left = std::min(left, corner.x());
        right = std::max(right, corner.x());
        top = std::min(top, corner.y());
        bottom = std::max(bottom, corner.y());
    }
    // Scale converts points to pixels, e.g. a 10 pt span at scale 2 covers 20 pixels.
    return {QPointF(left * scale, top * scale), QPointF(right * scale, bottom * scale)};
}

}  // namespace qbviewer
