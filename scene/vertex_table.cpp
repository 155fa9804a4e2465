#include "scene/vertex_table.h"
Vertex* VertexTable = nullptr;
ViewAngles viewAngles = {0.0f, 0.0f, 0.0f};
void initCubeCorners() {}
void seedGenerator(uint32_t) {}
int drawRandom() { return 0; }
void fillStarClouds() {}
void updateViewAngles() {}
