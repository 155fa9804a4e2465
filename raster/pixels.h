// Clipped pixels and integer lines in buffer coordinates.
#pragma once

#include <cstdint>

#include "raster/frame_buffer.h"

inline void putPixel(int32_t column, int32_t row, int red, int green, int blue) {
    // Writes the low 8 bits of each component if (column, row) lies inside the buffer; buffer row r
    // is stored row 239 - r. Inline: every line step, star and glyph cell comes through here.
    if (column > 319 || row > 239 || column < 0 || row < 0) {
        return;
    }
    unsigned char* const pixel = FrameBuffer + ((239 - row) * frameColumns + column) * 3;
    pixel[0] = static_cast<unsigned char>(red);
    pixel[1] = static_cast<unsigned char>(green);
    pixel[2] = static_cast<unsigned char>(blue);
}

void drawLine(int32_t column0, int32_t row0, int32_t column1, int32_t row1, uint8_t red, uint8_t green,
              uint8_t blue);
// Both ends included, walked from the first end along the axis of the larger extent.
