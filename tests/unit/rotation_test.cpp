#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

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

// ---- rotateBatch against rotateVertex, every field to the bit ------------------------------------

bool sameBits(const RotationScratch& a, const RotationScratch& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every field the same bits, except that a NaN matches any NaN: the compiler keeps neither the
// sign nor the payload of a NaN (it folds |x| * |x| into x * x, and orders the operands of a
// product as it likes), and no operation here turns a NaN back into a number.
bool sameFields(const RotationScratch& a, const RotationScratch& b) {
    float fieldsA[11], fieldsB[11];
    static_assert(sizeof fieldsA == sizeof a, "the record is eleven floats");
    std::memcpy(fieldsA, &a, sizeof a);
    std::memcpy(fieldsB, &b, sizeof b);
    for (int field = 0; field < 11; ++field) {
        const bool bothNan = std::isnan(fieldsA[field]) && std::isnan(fieldsB[field]);
        if (!bothNan && std::memcmp(&fieldsA[field], &fieldsB[field], sizeof(float)) != 0) {
            return false;
        }
    }
    return true;
}

// A float for the random cases: mostly the scene's kind of values, often edge values, sometimes any
// bit pattern at all (NaNs with payloads, infinities, subnormals, huge values).
float randomFloat(std::mt19937& generator) {
    const float inf = std::numeric_limits<float>::infinity();
    static const float edges[] = {0.0f,   -0.0f,  nan,   -nan,  inf,    -inf,    1e-40f, -1e-40f, 0.00003f,
                                  -0.00003f, 1e30f, -1e30f, 50.0f, -50.0f, 360.0f, 1000.0f, -1000.0f};
    switch (generator() % 4) {
        case 0: {
            const uint32_t bits = static_cast<uint32_t>(generator());
            float value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        case 1:
            return edges[generator() % (sizeof edges / sizeof edges[0])];
        default:
            return std::uniform_real_distribution<float>(-300.0f, 300.0f)(generator);
    }
}

// Each record of a batch of `count` random points gets all eleven fields as rotateVertex leaves
// them in rotationScratch, whatever the scratch held before.
void expectBatchMatchesRotateVertex(std::mt19937& generator, int count) {
    const float column = randomFloat(generator), row = randomFloat(generator), spin = randomFloat(generator);
    std::vector<RotationScratch> batch(count), expected(count);
    for (int k = 0; k < count; ++k) {
        const uint32_t garbage = static_cast<uint32_t>(generator());
        std::memset(&batch[k], static_cast<int>(garbage & 0xff), sizeof batch[k]);
        batch[k].x = randomFloat(generator);
        batch[k].y = randomFloat(generator);
        batch[k].z = randomFloat(generator);
        rotateVertex(batch[k].x, batch[k].y, batch[k].z, column, row, spin);
        expected[k] = rotationScratch;
    }
    const RotationScratch untouched = rotationScratch;
    rotateBatch(batch.data(), count, column, row, spin);
    for (int k = 0; k < count; ++k) {
        ASSERT_TRUE(sameFields(batch[k], expected[k]))
            << "record " << k << " of " << count << ": (" << expected[k].x << ", " << expected[k].y << ", "
            << expected[k].z << ") expected, (" << batch[k].x << ", " << batch[k].y << ", " << batch[k].z << ")";
    }
    EXPECT_TRUE(sameBits(rotationScratch, untouched));
}

TEST(RotateBatch, RandomPointsAndAnglesMatchRotateVertexToTheBit) {
    std::mt19937 generator(20261222);
    for (int round = 0; round < 4000; ++round) {
        expectBatchMatchesRotateVertex(generator, 1 + round % 9);
    }
}

}  // namespace
