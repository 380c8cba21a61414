// Where a page's points land in its rendered image: the page as shown is its CropBox turned by
// its /Rotate (clockwise), scaled by the zoom. Used by the viewer window to size the page and to
// place the highlight of a selection over the selected words' quads.
#pragma once

#include <QRectF>
#include <QSizeF>

#include "qbhost/pd/document.h"

namespace qbviewer {

// The page's size as shown, in points.
QSizeF DisplaySize(const qbhost::pd::PageInfo& page);

// The rectangle, in pixels of the image rendered at `scale` pixels per point, that covers the
// quad (given in the page's default user space).
QRectF QuadOnImage(const qbhost::pd::Quad& quad, const qbhost::pd::PageInfo& page, double scale);

}  // namespace qbviewer
