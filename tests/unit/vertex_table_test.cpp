/*
 * Checks the random generator, the model coordinates written into the vertex table and the view
 * angles derived from the pointer. The fixture clears the buffers and runs both fills, so its
 * tests start from a complete model. The generator and angle tests need no table; they set the
 * seed, pointer or spin themselves and read the result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/pointer.h"
#include "buffers.h"
#include "scene/vertex_table.h"

namespace {

class VertexTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        takeBuffersAndClear();
        initCubeCorners();
        fillStarClouds();
    }
};

TEST(Generator, FirstDrawsAfterSeedZero) {
    // From state 0 the first step gives 2531011, whose bits 16 to 30 hold 38. These three draws
    // make the first inner star: 38, 7719 and 21238 modulo 100, less 50, are -12, -31 and -12.
    seedGenerator(0);
    EXPECT_EQ(drawRandom(), 38);
    EXPECT_EQ(drawRandom(), 7719);
    EXPECT_EQ(drawRandom(), 21238);
}

TEST(Generator, StateWrapsModulo2To32AndStaysIn15Bits) {
    // The product overflows 32 bits; the state keeps its low 32 bits, computed here in 64.
    seedGenerator(0xFFFFFFFFu);
    const uint64_t next = (0xFFFFFFFFull * 214013ull + 2531011ull) & 0xFFFFFFFFull;
    EXPECT_EQ(drawRandom(), static_cast<int>((next >> 16) & 0x7FFF));
    seedGenerator(12345);
    for (int i = 0; i < 10000; ++i) {
        const int value = drawRandom();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
    }
}

TEST_F(VertexTableTest, CubeCornersMatchTheCornerTable) {
    const float corners[8][3] = {{-50, 50, -50}, {50, 50, -50}, {50, -50, -50}, {-50, -50, -50},
                                 {-50, 50, 50},  {50, 50, 50},  {50, -50, 50},  {-50, -50, 50}};
    for (int slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(vertexAt(0, slot).modelX, corners[slot][0]) << slot;
        EXPECT_EQ(vertexAt(0, slot).modelY, corners[slot][1]) << slot;
        EXPECT_EQ(vertexAt(0, slot).modelZ, corners[slot][2]) << slot;
    }
}

TEST_F(VertexTableTest, KnownStarPositions) {
    struct Star {
        int object;
        float x, y, z;
    };
    // Each star takes three draws in x, y, z order, and the outer cloud carries on where the inner
    // one stopped. Object 200 therefore uses draws 301 to 303, and one draw more or less before it
    // would change its position.
    const Star stars[] = {{10, -12, -31, -12}, {11, -13, 5, 47},   {109, 40, 25, -48},
                          {200, -172, 1, 104}, {201, 134, -148, 4}, {399, 161, -142, 109}};
    for (const Star& star : stars) {
        const Vertex& v = vertexAt(star.object, 0);
        EXPECT_EQ(v.modelX, star.x) << star.object;
        EXPECT_EQ(v.modelY, star.y) << star.object;
        EXPECT_EQ(v.modelZ, star.z) << star.object;
    }
}

TEST_F(VertexTableTest, CloudsHoldWholeNumbersInTheirOneSidedRanges) {
    struct Cloud {
        int first, last;
        float low, high;
    };
    // Remainders 0 to 99 less 50 give -50 to 49, and 0 to 499 less 250 give -250 to 249, so the
    // upper bound falls one short of the lower in size.
    const Cloud clouds[] = {{10, 109, -50, 49}, {200, 399, -250, 249}};
    for (const Cloud& cloud : clouds) {
        for (int object = cloud.first; object <= cloud.last; ++object) {
            const Vertex& v = vertexAt(object, 0);
            for (float c : {v.modelX, v.modelY, v.modelZ}) {
                EXPECT_EQ(c, std::trunc(c)) << object;
                EXPECT_GE(c, cloud.low) << object;
                EXPECT_LE(c, cloud.high) << object;
            }
        }
    }
}

TEST_F(VertexTableTest, FillingWritesOnlyTheStarSlots) {
    // A marker in records the scene never uses survives both fills.
    const int untouched[][2] = {{0, 8}, {0, 9}, {1, 0}, {9, 9}, {10, 1}, {110, 0}, {199, 0}, {200, 1}, {400, 0}, {599, 9}};
    for (const auto& r : untouched) {
        // SetUp has already filled the table, so the fills are run again over the markers. A fill
        // writes whole numbers within 250 of zero and could not produce 1234.5 itself.
        vertexAt(r[0], r[1]).modelX = 1234.5f;
    }
    initCubeCorners();
    fillStarClouds();
    for (const auto& r : untouched) {
        EXPECT_EQ(vertexAt(r[0], r[1]).modelX, 1234.5f) << r[0] << "," << r[1];
    }
}

TEST(ViewAngles, ColumnAndRowFollowThePointer) {
    struct Case {
        int32_t column, row;
        float columnAngle, rowAngle;
    };
    const Case cases[] = {{160, 120, 180.0f, 180.0f}, {0, 240, 0.0f, 360.0f}, {319, 0, 358.875f, 0.0f}};
    for (const Case& c : cases) {
        pointerColumn = c.column;
        pointerRow = c.row;
        updateViewAngles();
        EXPECT_EQ(viewAngles.columnAngle, c.columnAngle) << c.column;
        EXPECT_EQ(viewAngles.rowAngle, c.rowAngle) << c.row;
    }
}

TEST(ViewAngles, AnglesDivideBeforeMultiplying) {
    // In single precision 3 / 320 * 360 is 3.37500024, not 3.375, and 1 / 240 * 360 is 1.50000012.
    pointerColumn = 3;
    pointerRow = 1;
    updateViewAngles();
    EXPECT_EQ(viewAngles.columnAngle, 3.37500024f);
    EXPECT_NE(viewAngles.columnAngle, 3.375f);
    EXPECT_EQ(viewAngles.rowAngle, 1.50000012f);
}

TEST(ViewAngles, SpinRunsACycleOf361Passes) {
    // The spin is global and other calls to updateViewAngles advance it, so the count must start
    // from a known 0. It then runs 1 to 360, returns to 0 on pass 361 and is 1 again on pass 362;
    // 360 and 0 are separate steps, which makes 361.
    viewAngles.spinAngle = 0.0f;
    for (int pass = 1; pass <= 362; ++pass) {
        updateViewAngles();
        if (pass == 1 || pass == 362) {
            EXPECT_EQ(viewAngles.spinAngle, 1.0f) << pass;
        }
        if (pass == 360) {
            EXPECT_EQ(viewAngles.spinAngle, 360.0f);
        }
        if (pass == 361) {
            EXPECT_EQ(viewAngles.spinAngle, 0.0f);
        }
    }
}

}  // namespace
