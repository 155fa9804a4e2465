/*
 * Holds the glyph table's one definition; the header's extern gives this const array external
 * linkage.
 */
#include "raster/font.h"
const Glyph FontTable[128] = {};
