// The central projection of a rotated vertex to a buffer offset from the picture's centre.
#pragma once

void projectVertex(int object, int vertex);
// Sets projectedColumn and projectedRow of record object x 10 + vertex from its rotated position.
