/*
 * Keeps one flag per virtual key: notePress raises it, take answers with it and lowers it, so
 * several presses between two questions give a single true.
 */
#include "platform/common/key_latch.h"

#include <algorithm>
#include <iterator>

#include "platform/win32.h"

namespace key_latch {

namespace {

// Indexed by virtual key; element 0 is never set, since codes outside 1 to 255 are turned away.
bool pressedSinceAsked[256];

}  // namespace

void notePress(int virtualKey) {
    if (virtualKey > 0 && virtualKey < 256) {
        pressedSinceAsked[virtualKey] = true;
    }
}

void noteButtonPress(int logicalButton) {
    if (logicalButton == 1) {
        notePress(VK_LBUTTON);
    } else if (logicalButton == 2) {
        notePress(VK_MBUTTON);
    } else if (logicalButton == 3) {
        notePress(VK_RBUTTON);
    }
}

bool take(int virtualKey) {
    if (virtualKey <= 0 || virtualKey >= 256) {
        return false;
    }
    const bool pressed = pressedSinceAsked[virtualKey];
    pressedSinceAsked[virtualKey] = false;
    return pressed;
}

void forgetAll() { std::fill(std::begin(pressedSinceAsked), std::end(pressedSinceAsked), false); }

}  // namespace key_latch
