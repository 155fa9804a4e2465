#include "scene/scene_draw.h"

#include "raster/pixels.h"
#include "scene/projection.h"
#include "scene/rotation.h"
#include "scene/vertex_table.h"

int32_t centerColumn = 0;
int32_t centerRow = 0;

// The cube's twelve edges as slot pairs of object 0: the face at z = -50, the face at z = +50,
// then the four edges joining them.
static const int cubeEdges[12][2] = {
    {0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7},
};

// Outer stars are drawn only while nearer than this depth allows (strictly less).
static const float outerStarNearLimit = 100.0f;

// Rotates `count` records, the first at record number `first` and the rest `step` records apart,
// a batch at a time; each vertex gets the bits rotateVertex would give it.
static void rotateRecords(int first, int count, int step) {
    RotationScratch batch[rotationBatchSize];
    for (int done = 0; done < count; done += rotationBatchSize) {
        const int size = count - done < rotationBatchSize ? count - done : rotationBatchSize;
        for (int k = 0; k < size; ++k) {
            const Vertex& v = VertexTable[first + (done + k) * step];
            batch[k].x = v.modelX;
            batch[k].y = v.modelY;
            batch[k].z = v.modelZ;
        }
        rotateBatch(batch, size, viewAngles.columnAngle, viewAngles.rowAngle, viewAngles.spinAngle);
        for (int k = 0; k < size; ++k) {
            Vertex& v = VertexTable[first + (done + k) * step];
            v.rotatedX = batch[k].x;
            v.rotatedY = batch[k].y;
            v.rotatedZ = batch[k].z;
        }
    }
}

void transformScene() {
    // The cube's corners, then the inner and the outer stars, as rotateVertex would take them.
    rotateRecords(0, 8, 1);
    rotateRecords(10 * vertexSlots, 100, vertexSlots);
    rotateRecords(200 * vertexSlots, 200, vertexSlots);
    // Projection only after every rotation of the pass, in the same order.
    for (int slot = 0; slot < 8; ++slot) {
        projectVertex(0, slot);
    }
    for (int object = 10; object <= 109; ++object) {
        projectVertex(object, 0);
    }
    for (int object = 200; object <= 399; ++object) {
        projectVertex(object, 0);
    }
}

// centre + projected offset, formed in 64 bits and clamped: a clamped projection may be INT32_MAX.
static inline int32_t bufferPosition(int32_t center, int32_t projected) {
    const int64_t sum = static_cast<int64_t>(center) + projected;
    if (sum > INT32_MAX) {
        return INT32_MAX;
    }
    if (sum < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(sum);
}

static inline int32_t bufferColumn(const Vertex& v) { return bufferPosition(centerColumn, v.projectedColumn); }
static inline int32_t bufferRow(const Vertex& v) { return bufferPosition(centerRow, v.projectedRow); }

void drawScene() {
    for (const auto& edge : cubeEdges) {
        const Vertex& from = vertexAt(0, edge[0]);
        const Vertex& to = vertexAt(0, edge[1]);
        drawLine(bufferColumn(from), bufferRow(from), bufferColumn(to), bufferRow(to), 0, 255, 0);
    }
    for (int object = 10; object <= 109; ++object) {
        const Vertex& star = vertexAt(object, 0);
        putPixel(bufferColumn(star), bufferRow(star), 255, 255, 255);
    }
    for (int object = 200; object <= 399; ++object) {
        const Vertex& star = vertexAt(object, 0);
        // A depth that is not a number fails the test and is not drawn.
        if (star.rotatedZ < outerStarNearLimit) {
            putPixel(bufferColumn(star), bufferRow(star), 0, 0, 255);
        }
    }
}
