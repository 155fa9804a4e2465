#include "scene/scene_draw.h"
int32_t centerColumn = 0;
int32_t centerRow = 0;
void transformScene() {}
void drawScene() {}
