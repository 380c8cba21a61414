// What a screenshot test checks in the picture it grabbed of a window: that the file loads, that
// the window was drawn at its size, and that its texts were drawn (labels, fields and button
// captions are dark pixels on a light window). Used by the dialogs' screenshot tests, whose PNG
// files stay in the build tree for a person to look at.
#pragma once

#include <string>

namespace qbtest {

// Expects the PNG file `png` to load as a picture of at least minWidth x minHeight pixels with at
// least `minDarkPixels` dark pixels (grey level under 96); failures name the file.
void ExpectDrawnWindow(const std::string& png, int minWidth, int minHeight, int minDarkPixels);

}  // namespace qbtest
