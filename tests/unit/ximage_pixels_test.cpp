// The X backend's copy of a frame drawn in memory into an X image of the window's visual: every
// TrueColor layout the server may give (pixel size, byte order, masks, an alpha channel), against
// a reference written pixel by pixel here.
#include "platform/x11/ximage_pixels.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/software_gl.h"
#include "platform/common/software_gl_frame.h"

namespace {

using ximage_pixels::Layout;

struct LayoutCase {
    const char* name;
    Layout layout;
};

const LayoutCase layoutCases[] = {
    {"xrgb8888 LSB", {32, false, 0xFF0000, 0xFF00, 0xFF, 24}},
    {"xrgb8888 MSB", {32, true, 0xFF0000, 0xFF00, 0xFF, 24}},
    {"argb8888 depth 32", {32, false, 0xFF0000, 0xFF00, 0xFF, 32}},
    {"xbgr8888", {32, false, 0xFF, 0xFF00, 0xFF0000, 24}},
    {"rgb888 packed LSB", {24, false, 0xFF0000, 0xFF00, 0xFF, 24}},
    {"rgb888 packed MSB", {24, true, 0xFF0000, 0xFF00, 0xFF, 24}},
    {"rgb565 LSB", {16, false, 0xF800, 0x7E0, 0x1F, 16}},
    {"rgb565 MSB", {16, true, 0xF800, 0x7E0, 0x1F, 16}},
    {"rgb555", {16, false, 0x7C00, 0x3E0, 0x1F, 15}},
    {"rgb332", {8, false, 0xE0, 0x1C, 0x3, 8}},
    {"rgb101010 depth 30", {32, false, 0x3FF00000, 0xFFC00, 0x3FF, 30}},
};

int lowest(unsigned long mask) {
    int shift = 0;
    while (!(mask & (1ul << shift))) {
        ++shift;
    }
    return shift;
}

// A colour byte in a channel of fewer or more bits, as Mesa's software rasterizer stores it: its
// top bits; or every bit of the wider channel taken from the byte's bits, read again from the top.
uint32_t channel(unsigned char byte, unsigned long mask) {
    int bits = 0;
    while ((mask >> lowest(mask)) >> bits) {
        ++bits;
    }
    uint32_t value = 0;
    for (int bit = 0; bit < bits; ++bit) {
        const int fromByte = 7 - bit % 8;
        value = value << 1 | ((byte >> fromByte) & 1u);
    }
    return value << lowest(mask);
}

uint32_t referencePixel(const Layout& layout, const unsigned char* rgb) {
    const uint64_t depthBits = (1ull << layout.depth) - 1;
    const uint32_t alpha =
        static_cast<uint32_t>(depthBits & ~static_cast<uint64_t>(layout.redMask | layout.greenMask | layout.blueMask));
    return channel(rgb[0], layout.redMask) | channel(rgb[1], layout.greenMask) | channel(rgb[2], layout.blueMask) |
           alpha;
}

// The image as the server reads it: rows top first, each pixel's bytes in the image's order,
// the padding of each line left as it was.
std::vector<unsigned char> referenceImage(const std::vector<unsigned char>& rgb, int width, int height,
                                          const Layout& layout, int bytesPerLine, unsigned char padding) {
    std::vector<unsigned char> image(static_cast<size_t>(bytesPerLine) * height, padding);
    const int bytes = layout.bitsPerPixel / 8;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const uint32_t value =
                referencePixel(layout, &rgb[(static_cast<size_t>(height - 1 - row) * width + column) * 3]);
            for (int index = 0; index < bytes; ++index) {
                const int shift = 8 * (layout.mostSignificantFirst ? bytes - 1 - index : index);
                image[static_cast<size_t>(row) * bytesPerLine + column * bytes + index] =
                    static_cast<unsigned char>(value >> shift);
            }
        }
    }
    return image;
}

std::vector<unsigned char> converted(const std::vector<unsigned char>& rgb, int width, int height,
                                     const Layout& layout, int bytesPerLine, unsigned char padding) {
    ximage_pixels::Tables tables;
    ximage_pixels::makeTables(layout, tables);
    std::vector<unsigned char> image(static_cast<size_t>(bytesPerLine) * height, padding);
    ximage_pixels::copyRows(rgb.data(), width, height, layout, tables, image.data(), bytesPerLine);
    return image;
}

// A frame zoomed by 3 in both directions, as the pixel transfer leaves it: runs of one colour and
// rows that repeat, with every byte value among its pixels.
std::vector<unsigned char> zoomedFrame(int width, int height) {
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const int source = (row / 3) * (width / 3) + column / 3;
            unsigned char* pixel = &rgb[(static_cast<size_t>(row) * width + column) * 3];
            pixel[0] = static_cast<unsigned char>(source * 7);
            pixel[1] = static_cast<unsigned char>(source * 13 + 5);
            pixel[2] = static_cast<unsigned char>(255 - source * 3);
        }
    }
    return rgb;
}

TEST(XImagePixels, EveryLayoutGetsGlsRoundedChannelsInTheServersByteOrderTopRowFirst) {
    const int width = 48;
    const int height = 36;
    const std::vector<unsigned char> rgb = zoomedFrame(width, height);
    for (const LayoutCase& layoutCase : layoutCases) {
        ASSERT_TRUE(ximage_pixels::supported(layoutCase.layout)) << layoutCase.name;
        // Lines padded beyond the pixels, as XImage pads them: the padding stays untouched.
        const int bytesPerLine = width * layoutCase.layout.bitsPerPixel / 8 + 8;
        EXPECT_EQ(converted(rgb, width, height, layoutCase.layout, bytesPerLine, 0xA5),
                  referenceImage(rgb, width, height, layoutCase.layout, bytesPerLine, 0xA5))
            << layoutCase.name;
    }
}

TEST(XImagePixels, ANarrowerChannelKeepsTheBytesTopBitsAWiderOneRepeatsThem) {
    struct Case {
        unsigned long mask;
        unsigned char byte;
        uint32_t value;
    };
    const Case cases[] = {
        {0x1F, 0, 0},        {0x1F, 255, 31},     {0x1F, 7, 0},        {0x1F, 8, 1},
        {0x1F, 168, 21},     {0x1F, 167, 20},     {0x3F, 255, 63},     {0x3F, 3, 0},
        {0x3F, 4, 1},        {0x3, 63, 0},        {0x3, 64, 1},        {0x3FF, 255, 1023},
        {0x3FF, 1, 4},       {0x3FF, 64, 257},    {0x3FF, 128, 514},   {0xFF, 200, 200},
        {0xF800, 255, 0xF800}, {0xFFFF, 0x12, 0x1212},
    };
    for (const Case& each : cases) {
        ximage_pixels::Tables tables;
        ximage_pixels::makeTables(Layout{32, false, each.mask, 0, 0, 32}, tables);
        EXPECT_EQ(tables.red[each.byte], each.value) << std::hex << each.mask << " " << std::dec << int(each.byte);
    }
}

TEST(XImagePixels, OnlyWholeBytePixelsWithThreeContiguousMasksAreWritten) {
    const Layout cases[] = {
        {12, false, 0xF00, 0xF0, 0xF, 12},
        {32, false, 0xF0F000, 0xFF00, 0xFF, 24},
        {32, false, 0xFF0000, 0, 0xFF, 24},
        {4, false, 0x8, 0x4, 0x2, 4},
    };
    for (const Layout& layout : cases) {
        EXPECT_FALSE(ximage_pixels::supported(layout)) << layout.bitsPerPixel << " " << std::hex << layout.redMask;
    }
}

// A source zoomed straight into the image is the image of the frame the pixel transfer draws:
// every layout, zooms 1 to 5, an image that cuts the last zoomed pixels and one that does not.
TEST(XImagePixels, ASourceZoomedIntoTheImageIsTheConvertedDrawnFrame) {
    struct Size {
        int sourceWidth;
        int sourceHeight;
        int cutWidth;  // pixels the image lacks of the zoomed width and height
        int cutHeight;
    };
    const Size sizes[] = {{7, 5, 0, 0}, {9, 4, 2, 1}, {1, 1, 0, 0}};
    for (const LayoutCase& layoutCase : layoutCases) {
        ximage_pixels::Tables tables;
        ximage_pixels::makeTables(layoutCase.layout, tables);
        for (int zoom = 1; zoom <= 5; ++zoom) {
            for (const Size& size : sizes) {
                const int width = std::max(1, size.sourceWidth * zoom - (zoom > 1 ? size.cutWidth : 0));
                const int height = std::max(1, size.sourceHeight * zoom - (zoom > 1 ? size.cutHeight : 0));
                const size_t sourceRowBytes = (static_cast<size_t>(size.sourceWidth) * 3 + 3) / 4 * 4;
                std::vector<unsigned char> source(sourceRowBytes * static_cast<size_t>(size.sourceHeight), 0xEE);
                for (size_t index = 0; index < source.size(); ++index) {
                    if (index % sourceRowBytes < static_cast<size_t>(size.sourceWidth) * 3) {
                        source[index] = static_cast<unsigned char>(index * 37 + 11);
                    }
                }
                software_gl::Target target;
                software_gl::sizeTarget(target, width, height);
                software_gl::State state = software_gl::initialState();
                state.zoomX = static_cast<float>(zoom);
                state.zoomY = static_cast<float>(zoom);
                software_gl::clear(state, target, GL_COLOR_BUFFER_BIT);
                ASSERT_TRUE(software_gl::drawPixels(state, target, size.sourceWidth, size.sourceHeight, GL_RGB,
                                                    GL_UNSIGNED_BYTE, source.data()));
                const int bytesPerLine = width * layoutCase.layout.bitsPerPixel / 8 + 4;
                std::vector<unsigned char> zoomed(static_cast<size_t>(bytesPerLine) * height, 0xA5);
                ximage_pixels::zoomRows(source.data(), sourceRowBytes, zoom, width, height, layoutCase.layout, tables,
                                        zoomed.data(), bytesPerLine);
                EXPECT_EQ(zoomed, converted(target.colour, width, height, layoutCase.layout, bytesPerLine, 0xA5))
                    << layoutCase.name << " zoom " << zoom << " " << width << "x" << height;
            }
        }
    }
}

}  // namespace
