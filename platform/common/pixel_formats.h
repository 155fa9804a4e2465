// The pixel formats offered by the backends that choose formats themselves (the simulated desktop,
// the page): index 1 double-buffered, index 2 single-buffered, both RGBA for OpenGL.
#pragma once

#include "platform/win32.h"

namespace pixel_formats {

const int count = 2;

int choose(const PIXELFORMATDESCRIPTOR* descriptor);
// The closest format's index, or 0 when the request is not an RGBA OpenGL one.
bool doubleBuffered(int format);
// False for 0 or an index out of range.

}  // namespace pixel_formats
