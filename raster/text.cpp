#include "raster/text.h"

#include <cstdio>
#include <cstring>

#include "app/pointer.h"
#include "raster/font.h"
#include "raster/frame_buffer.h"
#include "raster/pixels.h"

char TextBuffer[textBufferSize] = {};

// The width of the glyph for a character, or 0 when the code has no designed glyph: a code outside
// the table, or a placeholder entry whose cells would lie past its end. Such a character draws
// nothing and does not move the pen.
static int glyphWidth(unsigned char code) {
    if (code >= fontEntries) {
        return 0;
    }
    const Glyph glyph = FontTable[code];
    if (std::strlen(glyph) != glyphLength) {
        return 0;
    }
    const int width = glyph[0] - '0';
    return width >= 1 && width <= glyphRowLength ? width : 0;
}

static inline bool insideBuffer(int64_t column, int64_t row) {
    return column >= 0 && column < frameColumns && row >= 0 && row < frameRows;
}

// Cell k of row j lands at (pen + k, row + j). Positions are formed in 64 bits so a pen far outside
// the buffer cannot overflow; a cell outside the buffer is dropped before it is narrowed to 32 bits.
static void drawGlyph(Glyph glyph, int width, int64_t pen, int64_t row, int red, int green, int blue) {
    for (int j = 1; j <= 7; ++j) {
        const char* const cells = glyph + glyphRowLength * j;
        for (int k = 0; k < width; ++k) {
            if (cells[k] != '0' && insideBuffer(pen + k, row + j)) {
                putPixel(static_cast<int32_t>(pen + k), static_cast<int32_t>(row + j), red, green, blue);
            }
        }
    }
}

void drawText(int32_t column, int32_t row, int red, int green, int blue) {
    int64_t pen = column;
    for (const char* text = TextBuffer; *text != '\0'; ++text) {
        // char may be signed: the code is taken as unsigned, 0..255.
        const unsigned char code = static_cast<unsigned char>(*text);
        const int width = glyphWidth(code);
        if (width == 0) {
            continue;
        }
        drawGlyph(FontTable[code], width, pen, row, red, green, blue);
        // Every character is followed by one dark column.
        pen += width + 1;
    }
}

// pointer - offset in 64 bits, clamped to 32: a clamped start is still far outside the buffer.
static int32_t offsetPosition(int32_t position, int32_t offset) {
    const int64_t value = static_cast<int64_t>(position) - offset;
    return value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

// Each text goes in through the formatted print with the text itself as the format, bounded by the
// buffer's size; none of the texts holds a per-cent sign, so this copies the text and its zero.
void drawHud() {
    std::snprintf(TextBuffer, sizeof TextBuffer, "Tarnive");
    drawText(offsetPosition(pointerColumn, 15), offsetPosition(pointerRow, 3), 0, 0, 255);
    std::snprintf(TextBuffer, sizeof TextBuffer, "Press ESC, MOUSE, or M.");
    drawText(30, 230, 0, 0, 255);
    std::snprintf(TextBuffer, sizeof TextBuffer, "TARNIVER001");
    drawText(1, 0, 0, 0, 255);
    std::snprintf(TextBuffer, sizeof TextBuffer, "MORVIK");
    drawText(292, 0, 0, 0, 255);
}
