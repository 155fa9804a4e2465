#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "scene/rotation.h"

namespace {

const float nan = std::numeric_limits<float>::quiet_NaN();

TEST(PlanarAngle, AxesAndDiagonalsAreExact) {
    struct Case {
        float u, v, degrees;
    };
    const Case cases[] = {{0, 50, 0},     {50, 50, 45},   {50, 0, 90},   {50, -50, 135},
                          {0, -50, 180},  {-50, -50, 225}, {-50, 0, 270}, {-50, 50, 315}};
    for (const Case& c : cases) {
        EXPECT_EQ(planarAngle(1000, 1000, 1000 + c.u, 1000 + c.v), c.degrees) << c.u << "," << c.v;
    }
}

TEST(PlanarAngle, BetweenTheAxesEitherInverseFunction) {
    struct Case {
        float u, v, degrees;
    };
    // (30, 40) takes the inverse sine, (40, 30) the inverse cosine.
    const Case cases[] = {{30, 40, 36.8699f}, {40, 30, 53.1301f}, {-30, 40, 323.1301f},
                          {30, -40, 143.1301f}, {-40, -30, 233.1301f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(planarAngle(1000, 1000, 1000 + c.u, 1000 + c.v), c.degrees, 0.0001) << c.u << "," << c.v;
    }
}

TEST(PlanarAngle, CoincidentPointsGiveZero) {
    EXPECT_EQ(planarAngle(1000, 1000, 1000, 1000), 0.0f);
    // 1000 + 0.00003 is 1000 in single precision.
    EXPECT_EQ(planarAngle(1000, 1000, 1000 + 0.00003f, 1000), 0.0f);
}

TEST(PlanarAngle, NotANumberGivesMinusOne) {
    EXPECT_EQ(planarAngle(nan, 1000, 1000, 1000), -1.0f);
    EXPECT_EQ(planarAngle(1000, 1000, 1000, nan), -1.0f);
}

TEST(PlanarAngle, InfiniteOffsetFinishes) {
    // No quadrant value has a meaning here; the routine must only return.
    const float inf = std::numeric_limits<float>::infinity();
    const float angle = planarAngle(1000, 1000, inf, 1000);
    EXPECT_TRUE(std::isnan(angle) || (angle >= -1.0f && angle <= 360.0f));
}

TEST(UpdateRadii, PlanarThenSpatial) {
    rotationScratch.absX = 3;
    rotationScratch.absY = 4;
    rotationScratch.absZ = 12;
    updateRadii();
    EXPECT_EQ(rotationScratch.planarRadius, 5.0f);
    EXPECT_EQ(rotationScratch.spatialRadius, 13.0f);
}

struct Turn {
    float x, y, z, column, row, spin;
    float ex, ey, ez;
};

TEST(RotateVertex, QuarterTurnsFixTheSenseOfEachPlane) {
    const Turn turns[] = {
        {0, 50, 0, 0, 0, 90, 50, 0, 0},   // spin turns +y toward +x
        {50, 0, 0, 0, 0, 90, 0, -50, 0},  // and +x toward -y
        {0, 0, 50, 90, 0, 0, 50, 0, 0},   // column turns +z toward +x
        {0, 0, 50, 0, 90, 0, 0, 50, 0},   // row turns +z toward +y
        {-50, 50, -50, 0, 0, 0, -50, 50, -50},
        {0, 0, 0, 10, 20, 30, 0, 0, 0},
    };
    for (const Turn& t : turns) {
        rotateVertex(t.x, t.y, t.z, t.column, t.row, t.spin);
        EXPECT_NEAR(rotationScratch.x, t.ex, 0.0001) << t.x << "," << t.y << "," << t.z;
        EXPECT_NEAR(rotationScratch.y, t.ey, 0.0001) << t.x << "," << t.y << "," << t.z;
        EXPECT_NEAR(rotationScratch.z, t.ez, 0.0001) << t.x << "," << t.y << "," << t.z;
    }
}

TEST(RotateVertex, DirectionsOfTheFirstCorner) {
    rotateVertex(-50, 50, -50, 0, 0, 0);
    EXPECT_EQ(rotationScratch.angleXY, 315.0f);
    EXPECT_EQ(rotationScratch.angleXZ, 225.0f);
    EXPECT_EQ(rotationScratch.angleYZ, 135.0f);
}

TEST(RotateVertex, FirstCornerOnTheFirstPassIsNotAMatrixProduct) {
    rotateVertex(-50, 50, -50, 0, 0, 1);
    EXPECT_NEAR(rotationScratch.x, -49.11977, 0.00001);
    EXPECT_NEAR(rotationScratch.y, 50.86500, 0.00001);
    EXPECT_NEAR(rotationScratch.z, -50.00002, 0.00001);
    // A rotation matrix leaves z at -50 exactly, outside the tolerance.
    EXPECT_GT(std::fabs(rotationScratch.z + 50.0f), 0.00001f);
}

TEST(RotateVertex, FullColumnTurnMatchesNone) {
    rotateVertex(30, -20, 40, 0, 15, 25);
    const float x = rotationScratch.x, y = rotationScratch.y, z = rotationScratch.z;
    rotateVertex(30, -20, 40, 360, 15, 25);
    EXPECT_NEAR(rotationScratch.x, x, 0.0001);
    EXPECT_NEAR(rotationScratch.y, y, 0.0001);
    EXPECT_NEAR(rotationScratch.z, z, 0.0001);
}

TEST(RotateVertex, NothingCarriesOverBetweenCalls) {
    rotateVertex(12, -34, 56, 40, 80, 120);
    const RotationScratch first = rotationScratch;
    rotateVertex(-200, 150, 90, 300, 10, 7);
    rotateVertex(12, -34, 56, 40, 80, 120);
    EXPECT_EQ(std::memcmp(&first, &rotationScratch, sizeof first), 0);
}

TEST(RotateVertex, NotANumberGivesNotANumber) {
    rotateVertex(nan, 1, 1, 0, 0, 0);
    EXPECT_TRUE(std::isnan(rotationScratch.x));
}

}  // namespace
