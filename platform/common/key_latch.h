// Presses kept until they have been asked about. A program that polls keys once a pass sees only
// what is down at that moment, so a press whose release arrives before the next question would
// never be seen: a touchpad's tap-to-click and a quick key tap deliver both together. Every press
// a backend hears of is kept here until the next question about that key, which answers "down"
// and forgets it; a held key reads as down from the backend's own state.
#pragma once

namespace key_latch {

void notePress(int virtualKey);
// A press of the key or button (VK_LBUTTON, VK_MBUTTON, VK_RBUTTON) reached the backend.
void noteButtonPress(int logicalButton);
// A press of mouse button 1, 2 or 3 (left, middle, right).
bool take(int virtualKey);
// True when a press came since the last question about the key, and forgets it.
void forgetAll();
// No press is kept any more (the demo has ended, or a run is repeated in one process).

}  // namespace key_latch
