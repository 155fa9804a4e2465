#include "raster/pixels.h"
void putPixel(int32_t, int32_t, int, int, int) {}
void drawLine(int32_t, int32_t, int32_t, int32_t, uint8_t, uint8_t, uint8_t) {}
