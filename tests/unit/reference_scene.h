// An independent rendering of the scene's numbers: its own generator, polar rotation and
// projection, written from the scene's rules without calling the program's routines.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace reference {

struct Point {
    float x, y, z;
};

inline std::vector<Point> referenceModel() {
    std::vector<Point> model = {{-50, 50, -50}, {50, 50, -50}, {50, -50, -50}, {-50, -50, -50},
                                {-50, 50, 50},  {50, 50, 50},  {50, -50, 50},  {-50, -50, 50}};
    uint32_t state = 0;
    auto draw = [&state]() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    };
    // 100 inner stars, then 200 outer stars, x then y then z each.
    for (int star = 0; star < 300; ++star) {
        const int range = star < 100 ? 100 : 500;
        const float half = star < 100 ? 50.0f : 250.0f;
        Point p;
        p.x = static_cast<float>(draw() % range) - half;
        p.y = static_cast<float>(draw() % range) - half;
        p.z = static_cast<float>(draw() % range) - half;
        model.push_back(p);
    }
    return model;
}

inline float root(float sum) { return static_cast<float>(std::sqrt(static_cast<double>(sum))); }

// Direction of the offset (a, b) seen from the reference point 1000, 1000, in degrees from the
// second axis toward the first; each quadrant is base + sign x the inverse function in degrees.
inline float direction(float a, float b) {
    const float dx = 1000.0f - (1000.0f + a);
    const float dy = 1000.0f - (1000.0f + b);
    const float adx = std::fabs(dx), ady = std::fabs(dy);
    if (adx == 0.0f && ady == 0.0f) {
        return 0.0f;
    }
    const double q = static_cast<double>(adx / root(adx * adx + ady * ady));
    int quadrant;
    if (dx <= 0.0f) {
        quadrant = dy <= 0.0f ? 0 : 1;
    } else {
        quadrant = dy > 0.0f ? 2 : 3;
    }
    static const double acosBase[4] = {90, 90, 270, 270}, acosSign[4] = {-1, 1, -1, 1};
    static const double asinBase[4] = {0, 180, 180, 360}, asinSign[4] = {1, -1, 1, -1};
    if (adx > ady) {
        return static_cast<float>(acosBase[quadrant] + acosSign[quadrant] * (std::acos(q) * 180.0 / 3.141592653));
    }
    return static_cast<float>(asinBase[quadrant] + asinSign[quadrant] * (std::asin(q) * 180.0 / 3.141592653));
}

// One plane turn of (a, b); the radius is the nested root of the three magnitudes, the third of
// which is zero for the spin plane and zero-padded in the other two.
inline void turn(float& a, float& b, float p, float q, float s, float angle) {
    const float planar = root(p * p + q * q);
    const float radius = root(planar * planar + s * s);
    const double t = static_cast<double>(direction(a, b) + angle) * 0.017453292516666667;
    a = static_cast<float>(std::sin(t)) * radius;
    b = static_cast<float>(std::cos(t)) * radius;
}

inline Point rotate(Point p, float column, float row, float spin) {
    turn(p.x, p.y, std::fabs(p.x), std::fabs(p.y), 0.0f, spin);
    turn(p.x, p.z, std::fabs(p.x), 0.0f, std::fabs(p.z), column);
    turn(p.y, p.z, 0.0f, std::fabs(p.y), std::fabs(p.z), row);
    return p;
}

// The projected offsets before their truncation to integers. The row's divisor is the column's
// with its sign flipped: 200 - z everywhere but at the eye, where it is -0 and not +0.
inline float projectedColumnValue(const Point& p) { return p.x / (p.z - 200.0f) * 100.0f; }
inline float projectedRowValue(const Point& p) { return p.y / -(p.z - 200.0f) * 100.0f; }

// Truncated toward zero; for values with an int value only.
inline int projectedColumn(const Point& p) { return static_cast<int>(projectedColumnValue(p)); }
inline int projectedRow(const Point& p) { return static_cast<int>(projectedRowValue(p)); }

}  // namespace reference
