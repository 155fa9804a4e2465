#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "buffers.h"
#include "scene/projection.h"
#include "scene/rotation.h"
#include "scene/vertex_table.h"

namespace {

struct Case {
    float x, y, z;
    int32_t column, row;
};

class ProjectionTest : public ::testing::Test {
protected:
    void SetUp() override { takeBuffersAndClear(); }

    // Projects the point through record object 3, slot 7, one the scene never uses.
    static void expectProjection(const Case& c) {
        Vertex& v = vertexAt(3, 7);
        v.rotatedX = c.x;
        v.rotatedY = c.y;
        v.rotatedZ = c.z;
        projectVertex(3, 7);
        EXPECT_EQ(v.projectedColumn, c.column) << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(v.projectedRow, c.row) << c.x << "," << c.y << "," << c.z;
    }
};

TEST_F(ProjectionTest, CentralProjectionTruncatesTowardZero) {
    const Case cases[] = {
        {50, 50, -50, -20, 20}, {-50, 50, -50, 20, 20}, {50, -50, 50, -33, -33}, {0, 0, 0, 0, 0},
        {3, 3, 0, -1, 1},       {2, 2, 0, -1, 1},       {1, 1, 0, 0, 0},
        {10, 10, 199, -1000, 1000},
        {10, 10, 250, 20, -20},  // behind the eye: mirrored through the centre
    };
    for (const Case& c : cases) {
        expectProjection(c);
    }
}

TEST_F(ProjectionTest, DivisionComesBeforeTheFocalFactor) {
    // -0.52999997 * 100 is -52.999996, so the column is -52, not -53.
    expectProjection({212, 0, -200, -52, 0});
}

TEST_F(ProjectionTest, ModelAndRotatedFieldsAreLeftAlone) {
    Vertex& v = vertexAt(3, 7);
    v = {1, 2, 3, 50, 50, -50, 0, 0};
    projectVertex(3, 7);
    EXPECT_EQ(v.modelX, 1.0f);
    EXPECT_EQ(v.modelY, 2.0f);
    EXPECT_EQ(v.modelZ, 3.0f);
    EXPECT_EQ(v.rotatedX, 50.0f);
    EXPECT_EQ(v.rotatedY, 50.0f);
    EXPECT_EQ(v.rotatedZ, -50.0f);
}

TEST_F(ProjectionTest, ValuesWithoutAnIntValueAreClamped) {
    // At the eye, for infinities, NaNs and out-of-range products the routine finishes normally:
    // +-infinity and out-of-range products clamp to the int32 limits, NaN becomes 0.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {10, 10, 200, INT32_MAX, INT32_MIN},  // 10 / +0 and 10 / -0
        {-10, 0, 200, INT32_MIN, 0},          // 0 / 0 is NaN
        {0, 0, 200, 0, 0},
        {1e30f, -1e30f, 0, INT32_MIN, INT32_MIN},
        {-1e30f, 1e30f, 0, INT32_MAX, INT32_MAX},
        {inf, -inf, 0, INT32_MIN, INT32_MIN},
        {nan, 5, 0, 0, 2},
        {5, 5, nan, 0, 0},
        {5, 5, inf, 0, 0},    // 5 / infinity is zero
        {inf, 5, inf, 0, 0},  // infinity / infinity is NaN
        {-2147483520.0f, 0, 100, INT32_MAX, 0},  // the product rounds to 2^31, one past INT32_MAX
    };
    for (const Case& c : cases) {
        expectProjection(c);
    }
}

TEST_F(ProjectionTest, CubeCornersOnTheFirstPass) {
    const int32_t expected[8][2] = {{19, 20}, {-20, 19}, {-19, -20}, {20, -19},
                                    {32, 33}, {-33, 32}, {-32, -33}, {33, -32}};
    initCubeCorners();
    for (int slot = 0; slot < 8; ++slot) {
        Vertex& v = vertexAt(0, slot);
        rotateVertex(v.modelX, v.modelY, v.modelZ, 0, 0, 1);
        v.rotatedX = rotationScratch.x;
        v.rotatedY = rotationScratch.y;
        v.rotatedZ = rotationScratch.z;
        projectVertex(0, slot);
        EXPECT_EQ(v.projectedColumn, expected[slot][0]) << slot;
        EXPECT_EQ(v.projectedRow, expected[slot][1]) << slot;
    }
}

}  // namespace
