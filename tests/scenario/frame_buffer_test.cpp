// The frame buffer's layout, the byte fill and the per-pass clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "raster/frame_buffer.h"
#include "scene/vertex_table.h"

namespace {

// The tests write through the global blocks, so each one gets them newly allocated and gives them
// back afterwards.
class FrameBufferTest : public ::testing::Test {
protected:
    void SetUp() override { allocateBuffers(); }
    void TearDown() override { releaseBuffers(); }
};

TEST_F(FrameBufferTest, AFillRequestWritesExactlyItsBytesAndCanBeRepeated) {
    // Start 100 with count 3 must touch bytes 100 to 102 only. The zeros at 99 and 103 would show
    // a fill that starts early or runs on.
    std::vector<unsigned char> block(200, 0);
    fillDestination = block.data();
    fillStart = 100;
    fillCount = 3;
    fillValue = 7;
    fillBytes();
    EXPECT_EQ(block[99], 0);
    EXPECT_EQ(block[100], 7);
    EXPECT_EQ(block[101], 7);
    EXPECT_EQ(block[102], 7);
    EXPECT_EQ(block[103], 0);
    block.assign(200, 0);
    fillBytes();  // the request is kept: the same writes again
    EXPECT_EQ(std::count(block.begin(), block.end(), 7), 3);
    EXPECT_EQ(block[100], 7);
    EXPECT_EQ(fillStart, 100);
    EXPECT_EQ(fillCount, 3);
}

TEST_F(FrameBufferTest, ClearingBlackensEveryByteWhateverWasDrawn) {
    // As 31 is odd, each run of 256 bytes takes every byte value once, so nearly the whole buffer
    // is non-zero before the clear.
    for (int index = 0; index < frameBytes; ++index) {
        FrameBuffer[index] = static_cast<unsigned char>(index * 31 + 1);
    }
    clearFrame();
    EXPECT_EQ(std::count(FrameBuffer, FrameBuffer + frameBytes, 0), frameBytes);
    // The clear works through the shared fill request and leaves it set, here to 320 x 240 x 3 =
    // 230400 bytes of 0.
    EXPECT_EQ(fillDestination, FrameBuffer);
    EXPECT_EQ(fillStart, 0);
    EXPECT_EQ(fillCount, 230400);
    EXPECT_EQ(fillValue, 0);
}

TEST_F(FrameBufferTest, BothBlocksHaveTheirSizes) {
    EXPECT_EQ(frameBytes, 230400);
    EXPECT_EQ(static_cast<int>(sizeof(Vertex)) * vertexRecords, 192000);
    ASSERT_NE(FrameBuffer, nullptr);
    ASSERT_NE(VertexTable, nullptr);
    // The last byte of each block is ours to write.
    FrameBuffer[frameBytes - 1] = 1;
    VertexTable[vertexRecords - 1].projectedRow = 1;
}

}  // namespace
