#include "scene/rotation.h"
RotationScratch rotationScratch = {};
void rotateVertex(float, float, float, float, float, float) {}
float planarAngle(float, float, float, float) { return 0.0f; }
void updateRadii() {}
