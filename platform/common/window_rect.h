// The rectangle a window of a given size occupies at a given place, for every backend.
#pragma once

#include "platform/win32.h"

namespace window_rect {

RECT at(int x, int y, int width, int height);
// Left/top at (x, y), the far edges width and height beyond. The far edges must stay 32-bit
// coordinates: a window asked for beyond them is shifted back onto the range, keeping its size.

}  // namespace window_rect
