// The copy from GL's bottom-up RGB rows to an X image's top-down pixels of any TrueColor layout.
#include "platform/x11/ximage_pixels.h"

#include <cstddef>
#include <cstring>

namespace ximage_pixels {

namespace {

int lowestBit(unsigned long mask) {
    int shift = 0;
    while (shift < 32 && !(mask & (1ul << shift))) {
        ++shift;
    }
    return shift;
}

int bitCount(unsigned long mask) {
    int count = 0;
    for (; mask != 0; mask &= mask - 1) {
        ++count;
    }
    return count;
}

bool contiguous(unsigned long mask) {
    if (mask == 0 || mask > 0xFFFFFFFFul) {
        return false;
    }
    const unsigned long shifted = mask >> lowestBit(mask);
    return (shifted & (shifted + 1)) == 0;
}

void channelTable(unsigned long mask, uint32_t table[256]) {
    const int shift = lowestBit(mask);
    const int bits = bitCount(mask);
    for (uint32_t value = 0; value < 256; ++value) {
        // A narrower channel keeps the byte's top bits, as Mesa's rasterizers pack a byte into
        // one; a wider one repeats the byte's bits downwards, so that 255 is the channel's maximum.
        uint64_t scaled = 0;
        for (int filled = 0; filled < bits; filled += 8) {
            const int left = bits - filled;
            scaled |= left >= 8 ? static_cast<uint64_t>(value) << (left - 8) : value >> (8 - left);
        }
        table[value] = static_cast<uint32_t>(scaled << shift);
    }
}

void storePixel(unsigned char* at, uint32_t value, int bytes, bool mostSignificantFirst) {
    for (int index = 0; index < bytes; ++index) {
        const int shift = 8 * (mostSignificantFirst ? bytes - 1 - index : index);
        at[index] = static_cast<unsigned char>(value >> shift);
    }
}

// One row; runs of one colour (a zoomed pixel's) are looked up once.
void copyRow(const unsigned char* source, int width, int bytes, bool mostSignificantFirst, bool storeWords,
             const Tables& tables, unsigned char* target) {
    if (storeWords) {
        uint32_t value = pixelOf(tables, source);
        const unsigned char* last = source;
        for (int column = 0; column < width; ++column, source += 3, target += 4) {
            if (source[0] != last[0] || source[1] != last[1] || source[2] != last[2]) {
                value = pixelOf(tables, source);
                last = source;
            }
            std::memcpy(target, &value, 4);
        }
        return;
    }
    for (int column = 0; column < width; ++column, source += 3, target += bytes) {
        storePixel(target, pixelOf(tables, source), bytes, mostSignificantFirst);
    }
}

// One zoomed row: each source pixel's value stored zoom times, the last run cut at the width;
// runs of one colour (the frame's background) are looked up once.
void zoomRow(const unsigned char* source, int zoom, int width, int bytes, bool mostSignificantFirst,
             bool storeWords, const Tables& tables, unsigned char* target) {
    uint32_t value = pixelOf(tables, source);
    const unsigned char* last = source;
    for (int x = 0; x < width; source += 3) {
        if (source[0] != last[0] || source[1] != last[1] || source[2] != last[2]) {
            value = pixelOf(tables, source);
            last = source;
        }
        const int end = x + zoom < width ? x + zoom : width;
        if (storeWords) {
            for (; x < end; ++x, target += 4) {
                std::memcpy(target, &value, 4);
            }
            continue;
        }
        for (; x < end; ++x, target += bytes) {
            storePixel(target, value, bytes, mostSignificantFirst);
        }
    }
}

bool littleEndianHost() {
    const uint32_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

}  // namespace

bool supported(const Layout& layout) {
    return (layout.bitsPerPixel == 8 || layout.bitsPerPixel == 16 || layout.bitsPerPixel == 24 ||
            layout.bitsPerPixel == 32) &&
           contiguous(layout.redMask) && contiguous(layout.greenMask) && contiguous(layout.blueMask);
}

void makeTables(const Layout& layout, Tables& tables) {
    channelTable(layout.redMask, tables.red);
    channelTable(layout.greenMask, tables.green);
    channelTable(layout.blueMask, tables.blue);
    const int depth = layout.depth < layout.bitsPerPixel ? layout.depth : layout.bitsPerPixel;
    const uint32_t depthBits = depth >= 32 ? 0xFFFFFFFFu : static_cast<uint32_t>((1ull << depth) - 1);
    tables.fixedBits = depthBits & ~static_cast<uint32_t>(layout.redMask | layout.greenMask | layout.blueMask);
}

uint32_t pixelOf(const Tables& tables, const unsigned char* rgb) {
    return tables.red[rgb[0]] | tables.green[rgb[1]] | tables.blue[rgb[2]] | tables.fixedBits;
}

void copyRows(const unsigned char* rgb, int width, int height, const Layout& layout, const Tables& tables,
              unsigned char* image, int bytesPerLine) {
    const int bytes = layout.bitsPerPixel / 8;
    // A whole word stored at once is in the host's order: the image's only on a little-endian
    // host with an LSBFirst image.
    const bool storeWords = bytes == 4 && !layout.mostSignificantFirst && littleEndianHost();
    const size_t sourceStride = static_cast<size_t>(width) * 3;
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bytes);
    for (int row = 0; row < height; ++row) {
        const unsigned char* source = rgb + static_cast<size_t>(height - 1 - row) * sourceStride;
        unsigned char* target = image + static_cast<size_t>(row) * static_cast<size_t>(bytesPerLine);
        if (row > 0 && std::memcmp(source, source + sourceStride, sourceStride) == 0) {
            std::memcpy(target, target - bytesPerLine, rowBytes);
            continue;
        }
        copyRow(source, width, bytes, layout.mostSignificantFirst, storeWords, tables, target);
    }
}

void zoomRows(const unsigned char* source, size_t sourceRowBytes, int zoom, int width, int height,
              const Layout& layout, const Tables& tables, unsigned char* image, int bytesPerLine) {
    const int bytes = layout.bitsPerPixel / 8;
    const bool storeWords = bytes == 4 && !layout.mostSignificantFirst && littleEndianHost();
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bytes);
    for (int row = 0; row < height; ++row) {
        // GL's rows are bottom-up: image row 0 is frame row height - 1.
        const int y = height - 1 - row;
        unsigned char* target = image + static_cast<size_t>(row) * static_cast<size_t>(bytesPerLine);
        if (row > 0 && (y + 1) / zoom == y / zoom) {
            std::memcpy(target, target - bytesPerLine, rowBytes);
            continue;
        }
        zoomRow(source + static_cast<size_t>(y / zoom) * sourceRowBytes, zoom, width, bytes,
                layout.mostSignificantFirst, storeWords, tables, target);
    }
}

}  // namespace ximage_pixels
