#include "platform/common/window_rect.h"

#include <cstdint>

namespace window_rect {

namespace {

// The near edge for a position and an extent, moved back so that the far edge fits in 32 bits
// (a move to a scripted pointer near the end of the range would otherwise overflow).
LONG nearEdge(int position, int extent) {
    const int64_t farEdge = static_cast<int64_t>(position) + extent;
    if (farEdge > INT32_MAX) {
        return static_cast<LONG>(INT32_MAX - static_cast<int64_t>(extent));
    }
    if (farEdge < INT32_MIN) {
        return static_cast<LONG>(INT32_MIN - static_cast<int64_t>(extent));
    }
    return position;
}

}  // namespace

RECT at(int x, int y, int width, int height) {
    const LONG left = nearEdge(x, width);
    const LONG top = nearEdge(y, height);
    return RECT{left, top, left + width, top + height};
}

}  // namespace window_rect
