// Rotating, projecting and drawing the cube and the two star clouds.
#pragma once

#include <cstdint>

// The buffer's centre, added to every projected offset.
extern int32_t centerColumn;
extern int32_t centerRow;

void transformScene();
// Rotates every drawn vertex, then projects every one of them.
void drawScene();
// The twelve green cube edges, the white inner stars, the near blue outer stars.
