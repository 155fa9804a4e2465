// An independent raster: clipped pixels, the line walk in closed form and text from the font's
// designs, written from the raster's rules without calling the program's routines.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "font_designs.h"

namespace reference {

constexpr int columns = 320;
constexpr int rows = 240;
constexpr size_t frameSize = columns * rows * 3;
typedef std::vector<unsigned char> Frame;

// The low eight bits of each component, if the position lies inside the buffer; row r is stored
// row 239 - r.
inline void plot(Frame& frame, long column, long row, int red, int green, int blue) {
    if (column < 0 || column >= columns || row < 0 || row >= rows) {
        return;
    }
    const size_t at = ((rows - 1 - row) * columns + column) * 3;
    frame[at] = static_cast<unsigned char>(red);
    frame[at + 1] = static_cast<unsigned char>(green);
    frame[at + 2] = static_cast<unsigned char>(blue);
}

// The line in closed form: after i steps along the longer axis the other axis has stepped
// floor((short x (i + 1) - 1) / long) times (never, for a zero short extent).
inline void line(Frame& frame, long c0, long r0, long c1, long r1, int red, int green, int blue) {
    const long dx = std::labs(c1 - c0), dy = std::labs(r1 - r0);
    const long sx = (c1 > c0) - (c1 < c0), sy = (r1 > r0) - (r1 < r0);
    const bool byColumns = dx > dy;
    const long along = byColumns ? dx : dy, across = byColumns ? dy : dx;
    for (long i = 0; i <= along; ++i) {
        const long sideSteps = (i == 0 || across == 0) ? 0 : (across * (i + 1) - 1) / along;
        const long c = byColumns ? c0 + sx * i : c0 + sx * sideSteps;
        const long r = byColumns ? r0 + sy * sideSteps : r0 + sy * i;
        plot(frame, c, r, red, green, blue);
    }
}

// Each designed glyph's lit cells at (column + k, row + 1 + j), then one dark column; a code
// without a design draws nothing and does not move on.
inline void text(Frame& frame, const std::string& words, long column, long row, int red, int green, int blue) {
    static const std::map<int, fontDesigns::Design> font = fontDesigns::readDesigns();
    for (unsigned char code : words) {
        const auto design = font.find(code);
        if (design == font.end()) {
            continue;
        }
        const fontDesigns::Design& glyph = design->second;
        for (int j = 0; j < 7; ++j) {
            for (int k = 0; k < glyph.width; ++k) {
                if (glyph.rows[j][k] == '#') {
                    plot(frame, column + k, row + 1 + j, red, green, blue);
                }
            }
        }
        column += glyph.width + 1;
    }
}

}  // namespace reference
