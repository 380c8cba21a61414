// The host's standard mouse cursors, by number, and the current cursor that the viewer window
// shows. Number 1112 is the wait cursor that long plug-in operations set.
// Owned by the Host; used through the AcroView table.
#pragma once

#include <array>

#include "acro/as_types.h"

enum class StandardCursor { Arrow, IBeam, Wait, Cross, Hand };

struct AVCursorRec {
    ASInt32 id;
    StandardCursor shape;
};

namespace qbhost {

inline constexpr ASInt32 kArrowCursor = 1110;
inline constexpr ASInt32 kIBeamCursor = 1111;
inline constexpr ASInt32 kWaitCursor = 1112;
inline constexpr ASInt32 kCrossCursor = 1113;
inline constexpr ASInt32 kHandCursor = 1114;

class Cursors {
  public:
    // The standard cursor `id`, or NULL for a number the host does not know.
    AVCursor Standard(ASInt32 id);
    void Set(AVCursor cursor);
    // The current cursor; the arrow until a plug-in sets another.
    AVCursor Current() const { return current_; }

  private:
    std::array<AVCursorRec, 5> cursors_ = {{{kArrowCursor, StandardCursor::Arrow},
                                            {kIBeamCursor, StandardCursor::IBeam},
                                            {kWaitCursor, StandardCursor::Wait},
                                            {kCrossCursor, StandardCursor::Cross},
                                            {kHandCursor, StandardCursor::Hand}}};
    AVCursor current_ = &cursors_[0];
};

}  // namespace qbhost
