#include "scene/projection.h"

#include <cstdint>

#include "scene/vertex_table.h"

// Truncation toward zero; a value with no int32 value is clamped (NaN to 0) so the conversion is
// defined for points at or behind the eye and for non-finite products. Nothing draws those values.
static inline int32_t truncateClamped(float value) {
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483648.0f) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

void projectVertex(int object, int vertex) {
    Vertex& v = vertexAt(object, vertex);
    // The eye sits at z = 200; divide first, then scale by the focal factor, each in single precision.
    const float d = v.rotatedZ - 200.0f;
    v.projectedColumn = truncateClamped(v.rotatedX / d * 100.0f);
    v.projectedRow = truncateClamped(v.rotatedY / -d * 100.0f);
}
