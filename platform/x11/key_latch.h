// Presses kept until they have been asked about (key_latch.cpp).
#pragma once

namespace x11 {

void latchKeyPress(int virtualKey);
// A press of the key reached the layer.
void latchButtonPress(int logicalButton);
// A press of mouse button 1, 2 or 3 (left, middle, right) reached the layer.
bool takeLatchedPress(int virtualKey);
// True when a press came since the last question about the key, and forgets it: a press and
// its release that both arrive between two questions still answer "down" once.

}  // namespace x11
