#include "scene/vertex_table.h"

#include "app/pointer.h"

Vertex* VertexTable = nullptr;
ViewAngles viewAngles = {0.0f, 0.0f, 0.0f};

// The cube's corners: slots 0-3 trace the face at z = -50, slots 4-7 the face at z = +50 in the
// same order, so slot v + 4 differs from slot v in z alone.
static const float cubeCorners[8][3] = {
    {-50.0f, 50.0f, -50.0f}, {50.0f, 50.0f, -50.0f}, {50.0f, -50.0f, -50.0f}, {-50.0f, -50.0f, -50.0f},
    {-50.0f, 50.0f, 50.0f},  {50.0f, 50.0f, 50.0f},  {50.0f, -50.0f, 50.0f},  {-50.0f, -50.0f, 50.0f},
};

static uint32_t generatorState = 0;

void initCubeCorners() {
    for (int slot = 0; slot < 8; ++slot) {
        Vertex& corner = vertexAt(0, slot);
        corner.modelX = cubeCorners[slot][0];
        corner.modelY = cubeCorners[slot][1];
        corner.modelZ = cubeCorners[slot][2];
    }
}

void seedGenerator(uint32_t seed) { generatorState = seed; }

int drawRandom() {
    // Unsigned arithmetic wraps modulo 2^32, which is the rule of the sequence.
    generatorState = generatorState * 214013u + 2531011u;
    return static_cast<int>((generatorState >> 16) & 0x7FFFu);
}

// One draw per coordinate: the remainder converted to float, then the half range subtracted in float.
static float drawCoordinate(int range, float half) {
    return static_cast<float>(drawRandom() % range) - half;
}

static void fillCloud(int firstObject, int lastObject, int range, float half) {
    for (int object = firstObject; object <= lastObject; ++object) {
        Vertex& star = vertexAt(object, 0);
        star.modelX = drawCoordinate(range, half);
        star.modelY = drawCoordinate(range, half);
        star.modelZ = drawCoordinate(range, half);
    }
}

void fillStarClouds() {
    seedGenerator(0);
    fillCloud(10, 109, 100, 50.0f);
    fillCloud(200, 399, 500, 250.0f);
}

void updateViewAngles() {
    // Divide first, then multiply, each in single precision.
    viewAngles.columnAngle = static_cast<float>(pointerColumn) / 320.0f * 360.0f;
    viewAngles.rowAngle = static_cast<float>(pointerRow) / 240.0f * 360.0f;
    viewAngles.spinAngle = viewAngles.spinAngle + 1.0f;
    // Strictly greater: 360 stays for one pass, the reset to 0 comes on the next.
    if (viewAngles.spinAngle > 360.0f) {
        viewAngles.spinAngle = 0.0f;
    }
}
