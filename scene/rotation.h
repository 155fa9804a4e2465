// Turning one point by the three view angles, plane by plane through polar form.
#pragma once

// The working record of rotateVertex; its caller reads x, y, z straight after each call.
struct RotationScratch {
    float x;
    float y;
    float z;
    float absX;
    float absY;
    float absZ;
    float angleXZ;
    float angleYZ;
    float angleXY;
    float spatialRadius;
    float planarRadius;
};
extern RotationScratch rotationScratch;

void rotateVertex(float x, float y, float z, float columnAngle, float rowAngle, float spinAngle);
// Turns the point by spin, then column, then row; the result is left in rotationScratch.x, y, z.
// The records rotateBatch turns together.
constexpr int rotationBatchSize = 4;

void rotateBatch(RotationScratch* records, int count, float columnAngle, float rowAngle, float spinAngle);
// rotateVertex on each of `count` records, each holding its point in x, y, z on entry: every field
// ends as rotateVertex leaves it (a NaN may differ in sign), with the turns of rotationBatchSize
// records at a time interleaved. rotationScratch is not touched.
float planarAngle(float originX, float originY, float pointX, float pointY);
// Direction of the point seen from the origin, degrees from +y toward +x, 0..360; -1 for NaN.
void updateRadii();
// planarRadius then spatialRadius from absX, absY, absZ.
