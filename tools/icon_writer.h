// The program's icon, made from a picture it showed: the square around the cube in the middle of
// the image, area-averaged to the icon's size.
#pragma once

#include <vector>

const int smallestIconSize = 16;
const int largestIconSize = 512;

void makeIcon(const unsigned char* rgbTopFirst, int width, int height, int size, std::vector<unsigned char>* icon);
// size x size RGB pixels, rows top first, from the centred square whose side is half the image's
// shorter side; the brightest channel is then stretched to full, so that thin lines averaged
// over many pixels still show.
bool writeShownPng(const char* path, int iconSize);
// The last image a swap showed as a PNG file written whole: the image itself for an icon size of
// 0, else its icon of that size. A run that showed nothing is reported and writes nothing, which
// is no failure; false when the file failed.
