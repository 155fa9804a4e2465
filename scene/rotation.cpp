#include "scene/rotation.h"

#include <cmath>

RotationScratch rotationScratch = {};

// Degrees to radians: the double nearest to 3.141592653 / 180.
static const double degreesToRadians = 0.017453292516666667;

// The reference point from which each in-plane direction is measured.
static const float planeReference = 1000.0f;

// Square root of a single-precision sum, taken in double and converted back at once.
static inline float floatRoot(float sum) { return static_cast<float>(std::sqrt(static_cast<double>(sum))); }

// Radians to degrees with pi as 3.141592653: multiply by 180 first, then divide.
static inline double toDegrees(double radians) { return radians * 180.0 / 3.141592653; }

void updateRadii() {
    RotationScratch& s = rotationScratch;
    s.planarRadius = floatRoot(s.absX * s.absX + s.absY * s.absY);
    s.spatialRadius = floatRoot(s.planarRadius * s.planarRadius + s.absZ * s.absZ);
}

float planarAngle(float originX, float originY, float pointX, float pointY) {
    // The offset from the point back to the origin; the quadrant tests are written for it.
    const float dx = originX - pointX;
    const float dy = originY - pointY;
    const float adx = std::fabs(dx);
    const float ady = std::fabs(dy);
    if (adx == 0.0f && ady == 0.0f) {
        return 0.0f;
    }
    const float r = floatRoot(adx * adx + ady * ady);
    const double q = static_cast<double>(adx / r);
    // Only the inverse function the row's column names is evaluated.
    const bool nearerX = adx > ady;
    if (dx <= 0.0f && dy <= 0.0f) {
        return static_cast<float>(nearerX ? 90.0 - toDegrees(std::acos(q)) : toDegrees(std::asin(q)));
    }
    if (dx <= 0.0f && dy > 0.0f) {
        return static_cast<float>(nearerX ? toDegrees(std::acos(q)) + 90.0 : 180.0 - toDegrees(std::asin(q)));
    }
    if (dx > 0.0f && dy > 0.0f) {
        return static_cast<float>(nearerX ? 270.0 - toDegrees(std::acos(q)) : toDegrees(std::asin(q)) + 180.0);
    }
    if (dx > 0.0f && dy <= 0.0f) {
        return static_cast<float>(nearerX ? toDegrees(std::acos(q)) + 270.0 : 360.0 - toDegrees(std::asin(q)));
    }
    // Only a difference that is not a number fails every test.
    return -1.0f;
}

// The angle sum in single precision, widened, then converted to radians in double.
static inline double turnRadians(float direction, float viewAngle) {
    return static_cast<double>(direction + viewAngle) * degreesToRadians;
}

// Sine and cosine in double, each converted to single before the single-precision product.
static inline float scaledSine(double t, float radius) { return static_cast<float>(std::sin(t)) * radius; }
static inline float scaledCosine(double t, float radius) { return static_cast<float>(std::cos(t)) * radius; }

// Turns the plane's two coordinates (first, second) by viewAngle. The caller has set the absolute
// values of those two and zeroed the third, so the radius is the distance within the plane; the
// direction found before the turn is returned for the record.
static inline float turnPlane(float& first, float& second, float viewAngle) {
    RotationScratch& s = rotationScratch;
    updateRadii();
    const float direction = planarAngle(planeReference, planeReference, planeReference + first, planeReference + second);
    const double t = turnRadians(direction, viewAngle);
    first = scaledSine(t, s.spatialRadius);
    second = scaledCosine(t, s.spatialRadius);
    return direction;
}

static inline void spinTurn(float spinAngle) {
    RotationScratch& s = rotationScratch;
    s.absX = std::fabs(s.x);
    s.absY = std::fabs(s.y);
    s.absZ = 0.0f;
    s.angleXY = turnPlane(s.x, s.y, spinAngle);
}

static inline void columnTurn(float columnAngle) {
    RotationScratch& s = rotationScratch;
    s.absX = std::fabs(s.x);
    s.absY = 0.0f;
    s.absZ = std::fabs(s.z);
    s.angleXZ = turnPlane(s.x, s.z, columnAngle);
}

static inline void rowTurn(float rowAngle) {
    RotationScratch& s = rotationScratch;
    s.absX = 0.0f;
    s.absY = std::fabs(s.y);
    s.absZ = std::fabs(s.z);
    s.angleYZ = turnPlane(s.y, s.z, rowAngle);
}

// Flattened: the three turns, their radii and directions are inlined into one body per vertex.
__attribute__((flatten)) void rotateVertex(float x, float y, float z, float columnAngle, float rowAngle,
                                          float spinAngle) {
    RotationScratch& s = rotationScratch;
    s.x = x;
    s.y = y;
    s.z = z;
    // The order is fixed: spin, then column, then row, each on the values the one before left.
    spinTurn(spinAngle);
    columnTurn(columnAngle);
    rowTurn(rowAngle);
}
