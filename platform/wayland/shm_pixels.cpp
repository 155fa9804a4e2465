// The copy from GL's bottom-up RGB rows to the compositor's top-down XRGB8888 words.
#include "platform/wayland/shm_pixels.h"

#include <cstddef>

namespace shm_pixels {

void copyToXrgb(const unsigned char* rgb, int width, int height, uint32_t* xrgb, int strideWords) {
    for (int row = 0; row < height; ++row) {
        const unsigned char* source = rgb + static_cast<size_t>(height - 1 - row) * static_cast<size_t>(width) * 3;
        uint32_t* target = xrgb + static_cast<size_t>(row) * static_cast<size_t>(strideWords);
        for (int column = 0; column < width; ++column) {
            target[column] = 0xFF000000u | (static_cast<uint32_t>(source[0]) << 16) |
                             (static_cast<uint32_t>(source[1]) << 8) | source[2];
            source += 3;
        }
    }
}

}  // namespace shm_pixels
