// The vertex record, the table of 600 objects x 10 slots, the scene's contents and the view angles.
#pragma once

#include <cstdint>

struct Vertex {
    float modelX;
    float modelY;
    float modelZ;
    float rotatedX;
    float rotatedY;
    float rotatedZ;
    int32_t projectedColumn;
    int32_t projectedRow;
};
static_assert(sizeof(Vertex) == 32, "a vertex record is eight 4-byte fields");

constexpr int vertexObjects = 600;
constexpr int vertexSlots = 10;
constexpr int vertexRecords = vertexObjects * vertexSlots;  // 6000

// 6000 records in one block, taken by allocateBuffers.
extern Vertex* VertexTable;

inline Vertex& vertexAt(int object, int slot) { return VertexTable[object * vertexSlots + slot]; }
// The record of slot `slot` of object `object`: record number object x 10 + slot.

// The three view angles, in degrees.
struct ViewAngles {
    float columnAngle;
    float rowAngle;
    float spinAngle;
};
extern ViewAngles viewAngles;

void initCubeCorners();
// Writes the model coordinates of the cube's eight corners, object 0 slots 0-7.
void seedGenerator(uint32_t seed);
// Sets the generator's state.
int drawRandom();
// The next value 0..32767 of the project's own linear congruential generator.
void fillStarClouds();
// Seeds the generator with 0 and fills the inner cloud (objects 10-109) then the outer (200-399).
void updateViewAngles();
// Column and row angles from the pointer, the spin one degree on.
