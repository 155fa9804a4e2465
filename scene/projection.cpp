#include "scene/projection.h"
void projectVertex(int, int) {}
