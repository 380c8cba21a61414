// The plug-in module's bitmap resources: resource 102, the tool button's picture, 20 x 20 pixels
// in 16 colours.
//
// The host takes a tool button's icon as an opaque handle and hands it to its window unchanged.
// This plug-in's bitmap handle is the address of a complete BMP file image in memory: the file
// header first ("BM", then the image's length in bytes as a 32-bit little-endian value at bytes 2
// to 5), a 40-byte info header, the 16-entry colour table and the 4-bit pixel rows. It stays valid
// while the module is loaded. Called by the init procedure when it makes the tool button.
#pragma once

#include "acro/as_types.h"
#include "win/windows_types.h"

inline constexpr UINT IDB_TOOLBUTTON = 102;

// The bitmap resource `id` of the plug-in module, or null for an id the module has no bitmap of.
AVIcon LoadBitmapResource(UINT id);
