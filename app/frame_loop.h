// The run: start-up, the frame loop and exit; the key test shared by the loop and the window keys.
#pragma once

#include <cstdint>

// 0 while the loop runs; set to 1 by the exit test, never back.
extern int32_t stopRequested;

int keyHeld(int virtualKey);
// 1 while the key or mouse button is down (bit 0x8000 of its asynchronous state), else 0.
