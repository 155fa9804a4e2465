// The bitmap font: 128 strings indexed by character code.
#pragma once

// A designed glyph is 64 characters: a header row (width digit, "8", six "0") and seven picture rows
// of eight cells, "0" dark and anything else lit. Codes without a glyph hold a short placeholder.
typedef const char* Glyph;

constexpr int fontEntries = 128;
constexpr int glyphLength = 64;
constexpr int glyphRowLength = 8;

extern const Glyph FontTable[fontEntries];
