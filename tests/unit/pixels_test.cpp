/*
 * Checks putPixel and drawLine by what they leave in the shared frame buffer. Every test starts
 * from a black buffer, and those that draw several lines clear it again in between. Pixels are
 * found by not being black, so lines are drawn in non-black colours and the whole list of lit
 * pixels is compared, which also catches stray ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "buffers.h"
#include "raster/pixels.h"

namespace {

class PixelsTest : public ::testing::Test {
protected:
    void SetUp() override { takeBuffersAndClear(); }
};

TEST_F(PixelsTest, CornersLandAtTheirStoredIndices) {
    putPixel(0, 0, 1, 2, 3);
    putPixel(319, 239, 4, 5, 6);
    putPixel(0, 239, 7, 8, 9);
    // The index is ((239 - row) * 320 + column) * 3, since the top line is stored last: (0, 0)
    // gives 239 * 960 = 229440 and (319, 239) gives 319 * 3 = 957.
    const int expected[][4] = {{229440, 1, 2, 3}, {957, 4, 5, 6}, {0, 7, 8, 9}};
    for (const auto& e : expected) {
        EXPECT_EQ(FrameBuffer[e[0]], e[1]);
        EXPECT_EQ(FrameBuffer[e[0] + 1], e[2]);
        EXPECT_EQ(FrameBuffer[e[0] + 2], e[3]);
    }
    EXPECT_EQ(litPixels().size(), 3u);
}

TEST_F(PixelsTest, StoresRedGreenBlueInOrderAndTheLowEightBits) {
    putPixel(10, 20, 255, 0, 128);
    EXPECT_EQ(pixelAt(10, 20).red, 255);
    EXPECT_EQ(pixelAt(10, 20).green, 0);
    EXPECT_EQ(pixelAt(10, 20).blue, 128);
    putPixel(10, 20, 0x1FF, -1, 256 + 7);
    EXPECT_EQ(pixelAt(10, 20).red, 0xFF);
    EXPECT_EQ(pixelAt(10, 20).green, 0xFF);
    EXPECT_EQ(pixelAt(10, 20).blue, 7);
}

TEST_F(PixelsTest, OutsideTheBufferWritesNothing) {
    // Column and row need separate checks before the index is computed. (-1, 5) would otherwise
    // land on column 319 of row 6, and 239 - INT32_MIN would overflow.
    const int32_t outside[][2] = {{320, 0}, {0, 240}, {-1, 5}, {5, -1}, {INT32_MAX, 0}, {0, INT32_MIN}, {INT32_MIN, INT32_MAX}};
    for (const auto& p : outside) {
        putPixel(p[0], p[1], 255, 255, 255);
    }
    EXPECT_TRUE(litPixels().empty());
}

// Every line drawn with its ends shifted into the buffer, so each visited pixel is written.
struct LineCase {
    int c0, r0, c1, r1;
    PixelList visited;
};

// Puts a walk into the order litPixels returns, by row and then column, as lines may run upwards
// or leftwards.
PixelList sorted(PixelList list) {
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    return list;
}

TEST_F(PixelsTest, LinesVisitExactlyTheAccumulatorWalk) {
    // The lists can be traced with a sum that starts at the smaller difference and grows by it
    // each step. When it exceeds the larger difference, that is subtracted and the minor axis
    // moves. From (0, 0) to (5, 2) it runs 2, 4, 6, then 3, 5, 7, so the row moves at columns 2
    // and 5.
    const LineCase cases[] = {
        {2, 2, 2, 2, {{2, 2}}},
        {0, 0, 6, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}},
        {0, 0, 0, -4, {{0, 0}, {0, -1}, {0, -2}, {0, -3}, {0, -4}}},
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
        {0, 0, 7, 3, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 2}, {7, 3}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 0, 3, -3, {{0, 0}, {1, -1}, {2, -2}, {3, -3}}},
        {10, 5, 0, 0, {{10, 5}, {9, 5}, {8, 4}, {7, 4}, {6, 3}, {5, 3}, {4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
        {0, 0, 10, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 1}}},
        // The pixels depend on the direction of drawing.
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}}},
        {4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 1}, {1, 1}, {0, 0}}},
    };
    // Brings the negative rows into the buffer without changing the differences that shape the
    // walk.
    const int shift = 100;
    for (const LineCase& c : cases) {
        takeBuffersAndClear();
        drawLine(c.c0 + shift, c.r0 + shift, c.c1 + shift, c.r1 + shift, 9, 8, 7);
        PixelList expected;
        for (const auto& p : c.visited) {
            expected.emplace_back(p.first + shift, p.second + shift);
        }
        EXPECT_EQ(litPixels(), sorted(expected)) << c.c0 << "," << c.r0 << " -> " << c.c1 << "," << c.r1;
    }
}

TEST_F(PixelsTest, EachEndAndColourIsPassedOn) {
    drawLine(0, 0, 3, 1, 255, 0, 128);
    EXPECT_EQ(pixelAt(3, 1).red, 255);
    EXPECT_EQ(pixelAt(3, 1).green, 0);
    EXPECT_EQ(pixelAt(3, 1).blue, 128);
}

TEST_F(PixelsTest, OnlyThePixelsInsideTheBufferAreWritten) {
    drawLine(0, 0, 0, -4, 255, 255, 255);
    EXPECT_EQ(litPixels(), (PixelList{{0, 0}}));
    takeBuffersAndClear();
    drawLine(0, 0, 3, -3, 255, 255, 255);
    EXPECT_EQ(litPixels(), (PixelList{{0, 0}}));
    takeBuffersAndClear();
    // Both ends lie outside, yet the full row between them must appear.
    drawLine(-100, 120, 400, 120, 255, 255, 255);
    const PixelList lit = litPixels();
    ASSERT_EQ(lit.size(), 320u);
    for (int column = 0; column < 320; ++column) {
        EXPECT_EQ(lit[column], std::make_pair(column, 120));
    }
}

// The differences in these two do not fit in 32 bits; the walk still ends on the last end, the one
// pixel of the segment inside the buffer. Each line takes 2^31 steps, one test for each driving axis.
TEST_F(PixelsTest, FarApartColumnsDoNotOverflow) {
    // The column difference is 2147483648, one more than INT32_MAX.
    drawLine(INT32_MIN, 0, 0, 0, 255, 255, 255);
    EXPECT_EQ(litPixels(), (PixelList{{0, 0}}));
}

TEST_F(PixelsTest, FarApartRowsDoNotOverflow) {
    drawLine(239, INT32_MIN, 239, 0, 255, 255, 255);
    EXPECT_EQ(litPixels(), (PixelList{{239, 0}}));
}

}  // namespace
