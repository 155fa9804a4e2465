// Clipped pixels and integer lines in buffer coordinates.
#pragma once

#include <cstdint>

void putPixel(int32_t column, int32_t row, int red, int green, int blue);
// Writes the low 8 bits of each component if (column, row) lies inside the buffer.
void drawLine(int32_t column0, int32_t row0, int32_t column1, int32_t row1, uint8_t red, uint8_t green,
              uint8_t blue);
// Both ends included, walked from the first end along the axis of the larger extent.
