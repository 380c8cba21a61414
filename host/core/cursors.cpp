/*
 * Finds a standard cursor by a linear search of five records; setting NULL keeps the current one.
 */
#include "core/cursors.h"

namespace qbhost {

AVCursor Cursors::Standard(ASInt32 id) {
    for (AVCursorRec& cursor : cursors_) {
        if (cursor.id == id) return &cursor;
    }
    return nullptr;
}

void Cursors::Set(AVCursor cursor) {
    if (cursor != nullptr) current_ = cursor;
}

}  // namespace qbhost
