// 8-bit RGB PNG files through stb_image_write, the same encoder in every build.
#pragma once

#include <vector>

bool encodePng(const unsigned char* rgbTopFirst, int width, int height, std::vector<unsigned char>* file);
// The whole file, rows top first; false when the encoder could not make it.
