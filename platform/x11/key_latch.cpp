// A program that polls keys once a pass sees only what is down at that moment, so a press whose
// release arrives before the next question would never be seen: a touchpad's tap-to-click and a
// quick key tap deliver both together. Every press the layer reads is therefore kept until the
// next question about that key, which answers "down" and forgets it; a held key reads as down
// from its own state, as before.
#include "platform/x11/key_latch.h"

#include "platform/win32.h"

namespace x11 {

namespace {

bool pressedSinceAsked[256];

}  // namespace

void latchKeyPress(int virtualKey) {
    if (virtualKey > 0 && virtualKey < 256) {
        pressedSinceAsked[virtualKey] = true;
    }
}

void latchButtonPress(int logicalButton) {
    if (logicalButton == 1) {
        latchKeyPress(VK_LBUTTON);
    } else if (logicalButton == 2) {
        latchKeyPress(VK_MBUTTON);
    } else if (logicalButton == 3) {
        latchKeyPress(VK_RBUTTON);
    }
}

bool takeLatchedPress(int virtualKey) {
    if (virtualKey <= 0 || virtualKey >= 256) {
        return false;
    }
    const bool pressed = pressedSinceAsked[virtualKey];
    pressedSinceAsked[virtualKey] = false;
    return pressed;
}

}  // namespace x11
