/*
 * Checks drawScene and transformScene through the global vertex table and the frame buffer.
 * Drawing tests skip the transform: the fixture parks the drawn records outside the buffer, a test
 * places a few by hand, calls drawScene and reads pixels back. Transform tests fill the model
 * first, set viewAngles, call transformScene and read the rotated and projected fields. Their
 * expected values are worked numbers, the reference namespace's results or what rotateVertex
 * leaves in rotationScratch.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "buffers.h"
#include "drawn_records.h"
#include "reference_scene.h"
#include "scene/rotation.h"
#include "scene/scene_draw.h"
#include "scene/vertex_table.h"

namespace {

// Sets every drawn record to project outside the buffer, so a test can place the few it looks at.
class SceneDrawTest : public ::testing::Test {
protected:
    // The centre must be (160, 120) because place() subtracts those numbers. Parked records have
    // depth 0, so outer stars stay off the picture by position and not by the depth limit.
    void SetUp() override {
        takeBuffersAndClear();
        centerColumn = 160;
        centerRow = 120;
        for (int slot = 0; slot < 8; ++slot) {
            place(0, slot, -1000, -1000, 0.0f);
        }
        for (int object = 10; object <= 109; ++object) {
            place(object, 0, -1000, -1000, 0.0f);
        }
        for (int object = 200; object <= 399; ++object) {
            place(object, 0, -1000, -1000, 0.0f);
        }
    }

    // Buffer position (column, row) through the centre offset.
    static void place(int object, int slot, int32_t column, int32_t row, float depth) {
        // The stored offset is the wanted position less the centre: (10, 10) becomes (-150, -110),
        // and drawing adds the centre back.
        Vertex& v = vertexAt(object, slot);
        v.projectedColumn = column - 160;
        v.projectedRow = row - 120;
        v.rotatedZ = depth;
    }
};

// The limit is strict: 100 is dark, 99.99 is lit. NaN must be dark too, which a test for depth <
// 100 gives and one that skips depth >= 100 would not.
TEST_F(SceneDrawTest, OuterStarsNearerThanTheLimitOnly) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    place(200, 0, 10, 10, 100.0f);
    place(201, 0, 11, 10, 99.99f);
    place(202, 0, 12, 10, nan);
    place(203, 0, 13, 10, -1e30f);
    drawScene();
    EXPECT_FALSE(isLit(10, 10));
    EXPECT_EQ(pixelAt(11, 10).blue, 255);
    EXPECT_FALSE(isLit(12, 10));
    EXPECT_TRUE(isLit(13, 10));
}

TEST_F(SceneDrawTest, InnerStarsAreDrawnWhateverTheirDepth) {
    place(10, 0, 20, 20, 500.0f);
    place(109, 0, 21, 20, -500.0f);
    drawScene();
    EXPECT_EQ(pixelAt(20, 20).red, 255);
    EXPECT_EQ(pixelAt(21, 20).green, 255);
}

// Edges come first, then inner stars, then outer stars, each overwriting what is there. Point (70,
// 70) lies off the edge, so it shows blue over white alone.
TEST_F(SceneDrawTest, LaterMarksWinTheirPixel) {
    // A green edge along row 50, a white star on it, a blue star on another point of it and on a white one.
    place(0, 0, 40, 50, 0.0f);
    place(0, 1, 60, 50, 0.0f);
    place(10, 0, 45, 50, 0.0f);
    place(200, 0, 50, 50, 0.0f);
    place(11, 0, 70, 70, 0.0f);
    place(201, 0, 70, 70, 0.0f);
    drawScene();
    const Rgb green = pixelAt(41, 50), white = pixelAt(45, 50), blue = pixelAt(50, 50), over = pixelAt(70, 70);
    EXPECT_TRUE(green.red == 0 && green.green == 255 && green.blue == 0);
    EXPECT_TRUE(white.red == 255 && white.green == 255 && white.blue == 255);
    EXPECT_TRUE(blue.red == 0 && blue.green == 0 && blue.blue == 255);
    EXPECT_TRUE(over.red == 0 && over.green == 0 && over.blue == 255);
}

TEST_F(SceneDrawTest, EdgesFollowTheEdgeTable) {
    // The corners as a small square pair; edge 9 (slot 0 to 4) is the only one from (100,100) down.
    const int32_t corners[8][2] = {{100, 100}, {110, 100}, {110, 110}, {100, 110},
                                   {100, 130}, {110, 130}, {110, 140}, {100, 140}};
    for (int slot = 0; slot < 8; ++slot) {
        place(0, slot, corners[slot][0], corners[slot][1], 0.0f);
    }
    drawScene();
    // Rows 111 to 129 lie between the two squares, so only edges joining them can light these
    // columns there.
    for (int row = 100; row <= 140; ++row) {
        EXPECT_TRUE(isLit(100, row)) << row;  // edges 4, 9, 8 and 12 line column 100
        EXPECT_TRUE(isLit(110, row)) << row;
    }
    EXPECT_TRUE(isLit(105, 100));
    EXPECT_TRUE(isLit(105, 110));
    EXPECT_TRUE(isLit(105, 130));
    EXPECT_TRUE(isLit(105, 140));
    // A diagonal would show at these two points: slot 0 to slot 6 crosses (105, 120), and slot 0
    // to slot 2 crosses (105, 105).
    EXPECT_FALSE(isLit(105, 120));
    EXPECT_FALSE(isLit(105, 105));
}

TEST_F(SceneDrawTest, EdgeLeavingTheBufferIsCutAtTheEdge) {
    // Every edge runs along row 30 from column 300 to 400 or back.
    place(0, 0, 300, 30, 0.0f);
    for (int slot = 1; slot < 8; ++slot) {
        place(0, slot, 400, 30, 0.0f);
    }
    drawScene();
    for (int column = 300; column < 320; ++column) {
        EXPECT_TRUE(isLit(column, 30)) << column;
    }
    // Columns 300 to 319 make 20 pixels; more would mean that the cut part reappeared elsewhere.
    EXPECT_EQ(litPixels().size(), 20u);
}

TEST_F(SceneDrawTest, ClampedProjectionsDoNotOverflowTheCentreSum) {
    // A projection clamped to the int32 limits lies far outside; adding the centre must not wrap.
    vertexAt(10, 0).projectedColumn = INT32_MAX;
    vertexAt(10, 0).projectedRow = INT32_MAX;
    vertexAt(11, 0).projectedColumn = INT32_MIN;
    vertexAt(11, 0).projectedRow = INT32_MAX;
    // Even below the limit the sum can overflow: INT32_MAX - 100 plus the centre's 160 passes
    // INT32_MAX by 60.
    vertexAt(200, 0).projectedColumn = INT32_MAX - 100;
    vertexAt(200, 0).projectedRow = INT32_MIN;
    drawScene();
    EXPECT_TRUE(litPixels().empty());
}

TEST(SceneTransform, FirstPassCubeCorners) {
    takeBuffersAndClear();
    initCubeCorners();
    fillStarClouds();
    viewAngles = {0.0f, 0.0f, 1.0f};
    transformScene();
    // Offsets before the centre is added. Slot 0 has column -49.12 / (-50 - 200) x 100 = 19.6, cut
    // to 19, and row 50.87 / 250 x 100 = 20.3, cut to 20. Cutting is toward zero, so slot 1's
    // column of -20.3 becomes -20 and not -21. Slots 4 to 7 have z near 50 and divide by 150,
    // which puts them farther out.
    const int32_t expected[8][2] = {{19, 20}, {-20, 19}, {-19, -20}, {20, -19},
                                    {32, 33}, {-33, 32}, {-32, -33}, {33, -32}};
    for (int slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(vertexAt(0, slot).projectedColumn, expected[slot][0]) << slot;
        EXPECT_EQ(vertexAt(0, slot).projectedRow, expected[slot][1]) << slot;
    }
    EXPECT_NEAR(vertexAt(0, 0).rotatedX, -49.11977, 0.00001);
    EXPECT_NEAR(vertexAt(0, 0).rotatedY, 50.86500, 0.00001);
    EXPECT_NEAR(vertexAt(0, 0).rotatedZ, -50.00002, 0.00001);
}

// If a pass rotated the previous pass's result instead of the model, the third pass would not
// reproduce the first.
TEST(SceneTransform, EachPassStartsAgainFromTheModel) {
    takeBuffersAndClear();
    initCubeCorners();
    fillStarClouds();
    viewAngles = {37.0f, 211.0f, 5.0f};
    transformScene();
    const Vertex first = vertexAt(250, 0);
    viewAngles = {100.0f, 3.0f, 300.0f};
    transformScene();
    viewAngles = {37.0f, 211.0f, 5.0f};
    transformScene();
    EXPECT_EQ(std::memcmp(&first, &vertexAt(250, 0), sizeof first), 0);
}

TEST(SceneTransform, LeavesUnusedRecordsAlone) {
    takeBuffersAndClear();
    initCubeCorners();
    fillStarClouds();
    // Markers sit right beside used records: past the eight corners, past the last inner star and
    // in a star's second slot. The fourth field is rotatedX and the eighth projectedRow, hence the
    // 4 and 8 expected below.
    vertexAt(0, 8) = {1, 2, 3, 4, 5, 6, 7, 8};
    vertexAt(110, 0) = {1, 2, 3, 4, 5, 6, 7, 8};
    vertexAt(10, 1) = {1, 2, 3, 4, 5, 6, 7, 8};
    viewAngles = {10.0f, 20.0f, 30.0f};
    transformScene();
    for (const Vertex* v : {&vertexAt(0, 8), &vertexAt(110, 0), &vertexAt(10, 1)}) {
        EXPECT_EQ(v->rotatedX, 4.0f);
        EXPECT_EQ(v->projectedRow, 8);
    }
}

TEST(SceneTransform, EveryDrawnVertexMatchesTheReferenceToTheBit) {
    // The reference lists the drawn records in the same order.
    takeBuffersAndClear();
    initCubeCorners();
    fillStarClouds();
    const std::vector<Vertex*> records = drawnRecords();
    const std::vector<reference::Point> model = reference::referenceModel();
    ASSERT_EQ(model.size(), records.size());
    const ViewAngles angleSets[] = {{0, 0, 1}, {180, 180, 1}, {358.875f, 360, 0}, {3.37500024f, 1.50000012f, 360},
                                    {-7.5f, 1e4f, 123}, {123.456f, 78.9f, 271}};
    for (const ViewAngles& angles : angleSets) {
        viewAngles = angles;
        transformScene();
        for (size_t i = 0; i < model.size(); ++i) {
            const reference::Point p = reference::rotate(model[i], angles.columnAngle, angles.rowAngle, angles.spinAngle);
            const Vertex& v = *records[i];
            // Bits are compared because == would accept -0 for +0.
            ASSERT_EQ(std::memcmp(&v.rotatedX, &p.x, sizeof p.x), 0) << i << " x " << v.rotatedX << " " << p.x;
            ASSERT_EQ(std::memcmp(&v.rotatedY, &p.y, sizeof p.y), 0) << i << " y " << v.rotatedY << " " << p.y;
            ASSERT_EQ(std::memcmp(&v.rotatedZ, &p.z, sizeof p.z), 0) << i << " z " << v.rotatedZ << " " << p.z;
            // Below depth 100 the divisor is larger than 100 in size, so an offset stays smaller
            // than its coordinate and fits an int. Near depth 200 the quotient can outgrow int,
            // and the reference's plain cast is undefined there.
            if (p.z < 100.0f) {
                EXPECT_EQ(v.projectedColumn, reference::projectedColumn(p)) << i;
                EXPECT_EQ(v.projectedRow, reference::projectedRow(p)) << i;
            }
        }
    }
}

TEST(SceneTransform, EveryDrawnVertexIsWhatRotateVertexGivesAtEveryViewAngle) {
    // The view angles the pointer and the spin can take, and some no pass reaches.
    takeBuffersAndClear();
    initCubeCorners();
    fillStarClouds();
    std::vector<ViewAngles> angleSets = {{-7.5f, 1e4f, 123}, {1e7f, -1e7f, 0.5f}, {-0.0f, 0.0f, -0.0f}};
    // 12 columns, 11 rows and 28 spins add 3696 sets to the three above. Dividing before
    // multiplying matches updateViewAngles, so the angles carry the same rounding.
    for (int column = 0; column < 320; column += 29) {
        for (int row = 0; row < 240; row += 23) {
            for (int spin = 0; spin <= 360; spin += 13) {
                angleSets.push_back({static_cast<float>(column) / 320.0f * 360.0f,
                                     static_cast<float>(row) / 240.0f * 360.0f, static_cast<float>(spin)});
            }
        }
    }
    const std::vector<Vertex*> records = drawnRecords();
    for (const ViewAngles& angles : angleSets) {
        viewAngles = angles;
        transformScene();
        for (const Vertex* v : records) {
            rotateVertex(v->modelX, v->modelY, v->modelZ, angles.columnAngle, angles.rowAngle, angles.spinAngle);
            const float expected[3] = {rotationScratch.x, rotationScratch.y, rotationScratch.z};
            // One comparison covers three floats, so rotatedX, rotatedY and rotatedZ must be
            // adjacent and in this order.
            ASSERT_EQ(std::memcmp(&v->rotatedX, expected, sizeof expected), 0)
                << "record " << v - VertexTable << " at " << angles.columnAngle << ", " << angles.rowAngle << ", "
                << angles.spinAngle;
        }
    }
}

}  // namespace
