// A software target's pixels as a wl_shm buffer holds them. Pure, without the connection.
#pragma once

#include <cstdint>

namespace shm_pixels {

void copyToXrgb(const unsigned char* rgb, int width, int height, uint32_t* xrgb, int strideWords);
// The RGB bytes of width x height pixels, row 0 at the bottom (as GL keeps them), into XRGB8888
// words with the top row first, each row strideWords words apart.

}  // namespace shm_pixels
