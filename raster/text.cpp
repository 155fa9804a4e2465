#include "raster/text.h"
char TextBuffer[textBufferSize] = {};
void drawText(int32_t, int32_t, int, int, int) {}
void drawHud() {}
