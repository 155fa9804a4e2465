// A software target's pixels as an XImage of the window's visual holds them. Pure, without the
// connection: the layout is read off the image and the visual by the caller.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ximage_pixels {

// How one pixel lies in the image: its size, the server's byte order, and where the visual keeps
// each colour. Bits of the depth outside the three masks (an alpha channel) are set: the frame
// is opaque, as GL's pixel transfer of RGB writes an alpha of one.
struct Layout {
    int bitsPerPixel;   // 8, 16, 24 or 32
    bool mostSignificantFirst;  // MSBFirst byte order
    unsigned long redMask;
    unsigned long greenMask;
    unsigned long blueMask;
    int depth;
};

// The value of each channel's bytes 0..255 at its place in a pixel, and the bits always set.
struct Tables {
    uint32_t red[256];
    uint32_t green[256];
    uint32_t blue[256];
    uint32_t fixedBits;
};

bool supported(const Layout& layout);
// Whether the copy can write this layout: 8 to 32 bits a pixel in whole bytes, three non-empty
// contiguous masks.

void makeTables(const Layout& layout, Tables& tables);
// Each byte at its mask's width and shifted into place: into fewer bits its top bits (what Mesa's
// software rasterizer shows on such a visual), into more its bits repeated downwards.

uint32_t pixelOf(const Tables& tables, const unsigned char* rgb);
// One pixel's value.

void copyRows(const unsigned char* rgb, int width, int height, const Layout& layout, const Tables& tables,
              unsigned char* image, int bytesPerLine);
// The RGB bytes of width x height pixels, row 0 at the bottom (as GL keeps them), into the image
// with the top row first, each row bytesPerLine apart. A row that repeats the one above it (a
// zoomed frame's rows do, scale times) is copied from the image row already written.

void zoomRows(const unsigned char* source, size_t sourceRowBytes, int zoom, int width, int height,
              const Layout& layout, const Tables& tables, unsigned char* image, int bytesPerLine);
// A source of RGB rows sourceRowBytes apart, row 0 at the bottom, zoomed by a whole factor into
// the image's width x height pixels, top row first: pixel (x, y) counted from the bottom is
// source pixel (x / zoom, y / zoom). The same image as copyRows of the zoomed frame; each source
// pixel is converted once and each zoomed row written once, then copied.

}  // namespace ximage_pixels
