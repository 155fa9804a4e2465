// Text in the bitmap font, and the heads-up display drawn over the scene.
#pragma once

#include <cstdint>

constexpr int textBufferSize = 112;

// The zero-terminated text that drawText draws next.
extern char TextBuffer[textBufferSize];

void drawText(int32_t column, int32_t row, int red, int green, int blue);
// Draws the TextBuffer with its first glyph's top-left cell row at row + 1.
void drawHud();
// The title label at the pointer and the three fixed lines, in blue.
