// Geometry of the PDF document layer: points, rectangles and quads in a page's default user
// space (origin bottom-left, y up, in points), independent of the page's /Rotate and of where
// its CropBox lies.
#pragma once

namespace qbhost::pd {

struct Point {
    double h = 0;  // horizontal
    double v = 0;  // vertical
    bool operator==(const Point&) const = default;
};

// Normalised: left <= right, bottom <= top.
struct Rect {
    double left = 0;
    double bottom = 0;
    double right = 0;
    double top = 0;
    bool operator==(const Rect&) const = default;
};

// The four corners of a word's box, in the order the host's word queries hand them out.
// bottomLeft is always the box's minimum corner.
struct Quad {
    Point topLeft;
    Point topRight;
    Point bottomLeft;
    Point bottomRight;
    bool operator==(const Quad&) const = default;
};

}  // namespace qbhost::pd
