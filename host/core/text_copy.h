// Copying host texts into a plug-in's fixed buffer: at most length - 1 bytes and a NUL, cut
// before a UTF-8 sequence rather than inside one. Embedded NUL bytes are copied like any other.
#pragma once

#include <string_view>

#include "acro/as_types.h"

namespace qbhost {

// Answers the bytes written before the terminating NUL (0 and nothing written when `length` is
// below 1 or `buffer` is NULL).
ASInt32 CopyText(std::string_view text, char* buffer, ASInt32 length);

}  // namespace qbhost
