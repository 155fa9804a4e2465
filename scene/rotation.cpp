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

// updateRadii on the given record.
static inline void updateRadiiOf(RotationScratch& s) {
    s.planarRadius = floatRoot(s.absX * s.absX + s.absY * s.absY);
    s.spatialRadius = floatRoot(s.planarRadius * s.planarRadius + s.absZ * s.absZ);
}

void updateRadii() { updateRadiiOf(rotationScratch); }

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

// Every plane turn takes two steps: first the radius within the plane and the direction of the
// point in it, then the turn by the view angle that moves the plane's two coordinates. Before the
// first step the absolute values of those two are set and the third is zeroed, so the radius is
// the distance within the plane.

// The direction in which (first, second) lies, measured from the plane's reference point.
static inline float planeDirection(float first, float second) {
    return planarAngle(planeReference, planeReference, planeReference + first, planeReference + second);
}

// (first, second) turned: direction plus view angle, at the radius.
static inline void turnBy(float& first, float& second, float direction, float viewAngle, float radius) {
    const double t = turnRadians(direction, viewAngle);
    first = scaledSine(t, radius);
    second = scaledCosine(t, radius);
}

static inline void findSpinDirection(RotationScratch& s) {
    s.absX = std::fabs(s.x);
    s.absY = std::fabs(s.y);
    s.absZ = 0.0f;
    updateRadiiOf(s);
    s.angleXY = planeDirection(s.x, s.y);
}

static inline void spinTurn(RotationScratch& s, float spinAngle) {
    turnBy(s.x, s.y, s.angleXY, spinAngle, s.spatialRadius);
}

static inline void findColumnDirection(RotationScratch& s) {
    s.absX = std::fabs(s.x);
    s.absY = 0.0f;
    s.absZ = std::fabs(s.z);
    updateRadiiOf(s);
    s.angleXZ = planeDirection(s.x, s.z);
}

static inline void columnTurn(RotationScratch& s, float columnAngle) {
    turnBy(s.x, s.z, s.angleXZ, columnAngle, s.spatialRadius);
}

static inline void findRowDirection(RotationScratch& s) {
    s.absX = 0.0f;
    s.absY = std::fabs(s.y);
    s.absZ = std::fabs(s.z);
    updateRadiiOf(s);
    s.angleYZ = planeDirection(s.y, s.z);
}

static inline void rowTurn(RotationScratch& s, float rowAngle) {
    turnBy(s.y, s.z, s.angleYZ, rowAngle, s.spatialRadius);
}

// Flattened: the three turns, their radii and directions are inlined into one body per vertex.
__attribute__((flatten)) void rotateVertex(float x, float y, float z, float columnAngle, float rowAngle,
                                          float spinAngle) {
    RotationScratch& s = rotationScratch;
    s.x = x;
    s.y = y;
    s.z = z;
    // The order is fixed: spin, then column, then row, each on the values the one before left.
    findSpinDirection(s);
    spinTurn(s, spinAngle);
    findColumnDirection(s);
    columnTurn(s, columnAngle);
    findRowDirection(s);
    rowTurn(s, rowAngle);
}

// The same steps on each record of the batch, one step at a time across the batch: the records
// are independent, so the library calls of one step overlap instead of waiting for each other.
__attribute__((flatten)) void rotateBatch(RotationScratch* records, int count, float columnAngle, float rowAngle,
                                          float spinAngle) {
    for (int k = 0; k < count; ++k) {
        findSpinDirection(records[k]);
    }
    for (int k = 0; k < count; ++k) {
        spinTurn(records[k], spinAngle);
    }
    for (int k = 0; k < count; ++k) {
        findColumnDirection(records[k]);
    }
    for (int k = 0; k < count; ++k) {
        columnTurn(records[k], columnAngle);
    }
    for (int k = 0; k < count; ++k) {
        findRowDirection(records[k]);
    }
    for (int k = 0; k < count; ++k) {
        rowTurn(records[k], rowAngle);
    }
}
