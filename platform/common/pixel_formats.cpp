/*
 * Picks a format index from the descriptor's flags and pixel type alone; the colour and depth
 * sizes asked for play no part.
 */
#include "platform/common/pixel_formats.h"

namespace pixel_formats {

int choose(const PIXELFORMATDESCRIPTOR* descriptor) {
    if (descriptor == nullptr || !(descriptor->dwFlags & PFD_SUPPORT_OPENGL) || descriptor->iPixelType != PFD_TYPE_RGBA) {
        return 0;
    }
    return (descriptor->dwFlags & PFD_DOUBLEBUFFER) ? 1 : 2;
}

bool doubleBuffered(int format) { return format == 1; }

}  // namespace pixel_formats
