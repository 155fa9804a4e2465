// The copy from GL's bottom-up RGB rows to the compositor's top-down XRGB8888 words.
#include "platform/wayland/shm_pixels.h"

#include <cstddef>
#include <cstring>

namespace shm_pixels {

namespace {

// The bytes 0x12, 0x34, 0x56 become 0xFF123456. The top byte is the format's unused one.
uint32_t xrgbOf(const unsigned char* rgb) {
    return 0xFF000000u | (static_cast<uint32_t>(rgb[0]) << 16) | (static_cast<uint32_t>(rgb[1]) << 8) | rgb[2];
}

}  // namespace

void copyToXrgb(const unsigned char* rgb, int width, int height, uint32_t* xrgb, int strideWords) {
    for (int row = 0; row < height; ++row) {
        // The source rows are packed without padding, width * 3 bytes each. With height 3, target
        // row 0 reads source row 2.
        const unsigned char* source = rgb + static_cast<size_t>(height - 1 - row) * static_cast<size_t>(width) * 3;
        uint32_t* target = xrgb + static_cast<size_t>(row) * static_cast<size_t>(strideWords);
        for (int column = 0; column < width; ++column) {
            target[column] = xrgbOf(source);
            source += 3;
        }
    }
}

// The zoom must be at least 1, since it divides.
void zoomToXrgb(const unsigned char* source, size_t sourceRowBytes, int zoom, int width, int height, uint32_t* xrgb,
                int strideWords) {
    for (int row = 0; row < height; ++row) {
        // GL's rows are bottom-up: buffer row 0 is frame row height - 1.
        const int y = height - 1 - row;
        uint32_t* target = xrgb + static_cast<size_t>(row) * static_cast<size_t>(strideWords);
        // The row above came from y + 1; if that falls in the same source row, its words are
        // copied. With height 4 and zoom 2, rows 1 and 3 are copies.
        if (row > 0 && (y + 1) / zoom == y / zoom) {
            std::memcpy(target, target - strideWords, static_cast<size_t>(width) * 4);
            continue;
        }
        const unsigned char* pixel = source + static_cast<size_t>(y / zoom) * sourceRowBytes;
        for (int x = 0; x < width; pixel += 3) {
            const uint32_t value = xrgbOf(pixel);
            // The last run is cut at the width: 5 pixels at zoom 2 are runs of 2, 2 and 1.
            const int end = x + zoom < width ? x + zoom : width;
            for (; x < end; ++x) {
                target[x] = value;
            }
        }
    }
}

}  // namespace shm_pixels
