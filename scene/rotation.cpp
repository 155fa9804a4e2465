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

// planarAngle in two steps: the offset from the point back to the origin with the ratio of its
// |dx| to its length, then the direction from them. The quadrant tests are written for the offset.
struct PlaneOffset {
    float dx;
    float dy;
    float adx;
    float ady;
    double q;
};

static inline PlaneOffset offsetToOrigin(float originX, float originY, float pointX, float pointY) {
    PlaneOffset o;
    o.dx = originX - pointX;
    o.dy = originY - pointY;
    o.adx = std::fabs(o.dx);
    o.ady = std::fabs(o.dy);
    // Coincident points give 0 / 0 here, which directionOf never reads.
    o.q = static_cast<double>(o.adx / floatRoot(o.adx * o.adx + o.ady * o.ady));
    return o;
}

static inline float directionOf(const PlaneOffset& o) {
    if (o.adx == 0.0f && o.ady == 0.0f) {
        return 0.0f;
    }
    // Only the inverse function the row's column names is evaluated.
    const bool nearerX = o.adx > o.ady;
    if (o.dx <= 0.0f && o.dy <= 0.0f) {
        return static_cast<float>(nearerX ? 90.0 - toDegrees(std::acos(o.q)) : toDegrees(std::asin(o.q)));
    }
    if (o.dx <= 0.0f && o.dy > 0.0f) {
        return static_cast<float>(nearerX ? toDegrees(std::acos(o.q)) + 90.0 : 180.0 - toDegrees(std::asin(o.q)));
    }
    if (o.dx > 0.0f && o.dy > 0.0f) {
        return static_cast<float>(nearerX ? 270.0 - toDegrees(std::acos(o.q)) : toDegrees(std::asin(o.q)) + 180.0);
    }
    if (o.dx > 0.0f && o.dy <= 0.0f) {
        return static_cast<float>(nearerX ? toDegrees(std::acos(o.q)) + 270.0 : 360.0 - toDegrees(std::asin(o.q)));
    }
    // Only a difference that is not a number fails every test.
    return -1.0f;
}

float planarAngle(float originX, float originY, float pointX, float pointY) {
    return directionOf(offsetToOrigin(originX, originY, pointX, pointY));
}

// The angle sum in single precision, widened, then converted to radians in double.
static inline double turnRadians(float direction, float viewAngle) {
    return static_cast<double>(direction + viewAngle) * degreesToRadians;
}

// Sine and cosine in double, each converted to single before the single-precision product.
static inline float scaledSine(double t, float radius) { return static_cast<float>(std::sin(t)) * radius; }
static inline float scaledCosine(double t, float radius) { return static_cast<float>(std::cos(t)) * radius; }

// The three planes, turned in this order. A plane names the two coordinates it moves (first,
// second), the third one that it leaves alone, and the field that keeps its direction.
enum Plane { spinPlane, columnPlane, rowPlane };

static inline float& firstOf(RotationScratch& s, Plane plane) { return plane == rowPlane ? s.y : s.x; }
static inline float& secondOf(RotationScratch& s, Plane plane) { return plane == spinPlane ? s.y : s.z; }

static inline float& directionFieldOf(RotationScratch& s, Plane plane) {
    if (plane == spinPlane) {
        return s.angleXY;
    }
    return plane == columnPlane ? s.angleXZ : s.angleYZ;
}

// A plane turn takes three steps. First the radius within the plane: the absolute values of the
// plane's two coordinates are set and the third is zeroed, then the radii follow; and the offset
// of the point from the plane's reference point.
static inline PlaneOffset measurePlane(RotationScratch& s, Plane plane) {
    s.absX = plane == rowPlane ? 0.0f : std::fabs(s.x);
    s.absY = plane == columnPlane ? 0.0f : std::fabs(s.y);
    s.absZ = plane == spinPlane ? 0.0f : std::fabs(s.z);
    updateRadiiOf(s);
    return offsetToOrigin(planeReference, planeReference, planeReference + firstOf(s, plane),
                          planeReference + secondOf(s, plane));
}

// Second, the direction of the point within the plane, kept in the record.
static inline void findDirection(RotationScratch& s, Plane plane, const PlaneOffset& offset) {
    directionFieldOf(s, plane) = directionOf(offset);
}

// Third, the turn: the plane's two coordinates at direction plus view angle, at the radius.
static inline void turnBy(RotationScratch& s, Plane plane, float viewAngle) {
    const double t = turnRadians(directionFieldOf(s, plane), viewAngle);
    firstOf(s, plane) = scaledSine(t, s.spatialRadius);
    secondOf(s, plane) = scaledCosine(t, s.spatialRadius);
}

static inline void turnPlane(RotationScratch& s, Plane plane, float viewAngle) {
    const PlaneOffset offset = measurePlane(s, plane);
    findDirection(s, plane, offset);
    turnBy(s, plane, viewAngle);
}

// Flattened: the three turns, their radii and directions are inlined into one body per vertex.
__attribute__((flatten)) void rotateVertex(float x, float y, float z, float columnAngle, float rowAngle,
                                          float spinAngle) {
    RotationScratch& s = rotationScratch;
    s.x = x;
    s.y = y;
    s.z = z;
    // The order is fixed: spin, then column, then row, each on the values the one before left.
    turnPlane(s, spinPlane, spinAngle);
    turnPlane(s, columnPlane, columnAngle);
    turnPlane(s, rowPlane, rowAngle);
}

// One plane of a batch of at most rotationBatchSize records, each step across the whole batch:
// the records are independent, so the steps' square roots and library calls overlap instead of
// waiting for each other as they must within one record.
static inline void turnBatchPlane(RotationScratch* records, int count, Plane plane, float viewAngle) {
    PlaneOffset offsets[rotationBatchSize];
    for (int k = 0; k < count; ++k) {
        offsets[k] = measurePlane(records[k], plane);
    }
    for (int k = 0; k < count; ++k) {
        findDirection(records[k], plane, offsets[k]);
    }
    for (int k = 0; k < count; ++k) {
        turnBy(records[k], plane, viewAngle);
    }
}

__attribute__((flatten)) void rotateBatch(RotationScratch* records, int count, float columnAngle, float rowAngle,
                                          float spinAngle) {
    for (int first = 0; first < count; first += rotationBatchSize) {
        const int size = count - first < rotationBatchSize ? count - first : rotationBatchSize;
        turnBatchPlane(records + first, size, spinPlane, spinAngle);
        turnBatchPlane(records + first, size, columnPlane, columnAngle);
        turnBatchPlane(records + first, size, rowPlane, rowAngle);
    }
}
