#include "raster/pixels.h"

static inline int32_t stepToward(int32_t from, int32_t to) { return to > from ? 1 : (to < from ? -1 : 0); }

static inline int64_t extent(int32_t from, int32_t to) {
    // In 64 bits: the difference of two far-apart ends does not fit in 32.
    const int64_t difference = static_cast<int64_t>(to) - from;
    return difference < 0 ? -difference : difference;
}

void drawLine(int32_t column0, int32_t row0, int32_t column1, int32_t row1, uint8_t red, uint8_t green,
              uint8_t blue) {
    const int64_t dx = extent(column0, column1);
    const int64_t dy = extent(row0, row1);
    putPixel(column0, row0, red, green, blue);
    // The walk stays on the segment, so the current point always fits in 32 bits.
    int32_t x = column0;
    int32_t y = row0;
    const int32_t columnStep = stepToward(column0, column1);
    const int32_t rowStep = stepToward(row0, row1);
    if (dx > dy) {
        // The accumulator starts at the smaller extent, not at half the larger one.
        int64_t accumulator = dy;
        for (int64_t step = 0; step < dx; ++step) {
            accumulator += dy;
            if (accumulator > dx) {
                accumulator -= dx;
                y += rowStep;
            }
            x += columnStep;
            putPixel(x, y, red, green, blue);
        }
    } else {
        int64_t accumulator = dx;
        for (int64_t step = 0; step < dy; ++step) {
            accumulator += dx;
            if (accumulator > dy) {
                accumulator -= dy;
                x += columnStep;
            }
            y += rowStep;
            putPixel(x, y, red, green, blue);
        }
    }
}
