// A small PNG encoder for RGB images: no library, so the capture tool builds on any target.
#pragma once

#include <cstdio>

bool writePng(const char* path, const unsigned char* rgbTopFirst, int width, int height);
// Writes an 8-bit RGB PNG, rows top first; false when the file cannot be written.
