// A software target's pixels as a wl_shm buffer holds them. Pure, without the connection.
#pragma once

#include <cstddef>
#include <cstdint>

namespace shm_pixels {

void copyToXrgb(const unsigned char* rgb, int width, int height, uint32_t* xrgb, int strideWords);
// The RGB bytes of width x height pixels, row 0 at the bottom (as GL keeps them), into XRGB8888
// words with the top row first, each row strideWords words apart.

void zoomToXrgb(const unsigned char* source, size_t sourceRowBytes, int zoom, int width, int height, uint32_t* xrgb,
                int strideWords);
// A source of RGB rows sourceRowBytes apart, row 0 at the bottom, zoomed by a whole factor into
// width x height words, top row first: pixel (x, y) counted from the bottom is source pixel
// (x / zoom, y / zoom). The same words as copyToXrgb of the zoomed frame, each row made once.

}  // namespace shm_pixels
