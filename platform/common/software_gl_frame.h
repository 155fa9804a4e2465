// A target's frame kept lazily. The program clears its window and draws one zoomed frame over all
// of it each pass; written out, that is two full-size passes over the target for a picture that is
// the small source zoomed. The clear is kept as its colour and such a draw as a copy of its source
// rows and the zoom, so that a presenter can zoom the source straight into its own image; any
// other drawing, and any read of the colour buffer, writes out what is pending first, which gives
// exactly the bytes the direct drawing (software_gl.h) would have.
#pragma once

#include <cstddef>

#include "platform/common/software_gl.h"

namespace software_gl {

void clearLazily(const State& state, Target& target, unsigned mask);
// software_gl::clear, with the colour kept pending instead of filled.

bool drawPixelsLazily(const State& state, Target& target, int width, int height, unsigned format, unsigned type,
                      const void* pixels);
// software_gl::drawPixels. Kept as the source and its zoom where the draw follows a colour clear,
// is the form drawn (GL_RGB bytes, rows padded to 4), has the same whole zoom across and up, covers
// every target pixel, and its depth test passes everywhere (or there is none); else drawn directly.

void materialise(const Target& target);
// What is pending written into the colour buffer; nothing pending: nothing changes.

const unsigned char* colourOf(const Target& target);
// The colour buffer's bytes, written out first.

// A frame whose every target pixel (x, y) is the source's pixel (x / zoom, y / zoom).
struct ZoomedSource {
    const unsigned char* rows;  // RGB, row 0 at the bottom
    size_t rowBytes;            // a row's bytes, padded to 4
    int width;
    int height;
    int zoom;
};

bool zoomedSource(const Target& target, ZoomedSource& frame);
// Whether the target's frame is kept as a zoomed source, and that source; false: read colourOf.

void zoomRow(const ZoomedSource& frame, int y, int width, unsigned char* rgb);
// Target row y of a zoomed source, width pixels, as RGB bytes.

}  // namespace software_gl
