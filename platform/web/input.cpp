// Keys, buttons and the pointer on the page. The page only reports what happened, in order (keys
// and mouse buttons going down and up, the pointer moving, everything let go when the page loses
// the focus or is hidden); each look at the input takes the reports queued since the last one into
// the state here. The page is the whole system, so a key counts wherever on the page it is pressed.
#include <algorithm>
#include <iterator>

#include "platform/common/key_latch.h"
#include "platform/web/page.h"
#include "platform/web/web_layer.h"

namespace web {

static bool held[256];
static bool pointerSeen = false;
static POINT pointer = {0, 0};  // screen pixels, where the page last saw the pointer

// A key's press is its going down, repeats aside; a button's, its going down while not held.
// Each press is kept until the program asks about the key, for a tap shorter than a frame.
static void setHeld(int virtualKey, bool down, bool pressed) {
    if (virtualKey <= 0 || virtualKey >= 256) {
        return;
    }
    if (pressed) {
        key_latch::notePress(virtualKey);
    }
    held[virtualKey] = down;
}

static void setButton(int virtualKey, bool down) { setHeld(virtualKey, down, down && !held[virtualKey]); }

static void take(const int* report) {
    switch (report[0]) {
        case tarnive_input_key_down: setHeld(report[1], true, true); break;
        case tarnive_input_key_repeat: setHeld(report[1], true, false); break;
        case tarnive_input_key_up: setHeld(report[1], false, false); break;
        case tarnive_input_buttons:
            // The held mouse buttons as a whole: a second button pressed while one is held comes
            // with a move.
            setButton(VK_LBUTTON, (report[1] & 1) != 0);
            setButton(VK_RBUTTON, (report[1] & 2) != 0);
            setButton(VK_MBUTTON, (report[1] & 4) != 0);
            break;
        case tarnive_input_pointer:
            pointerSeen = true;
            pointer = POINT{report[1], report[2]};
            break;
        case tarnive_input_release_all: std::fill(std::begin(held), std::end(held), false); break;
        default: break;
    }
}

void pumpEvents() {
    static int reports[64 * 3];
    const int capacity = static_cast<int>(std::size(reports) / 3);
    int count = 0;
    do {
        count = tarnive_take_input(reports, capacity);
        for (int index = 0; index < count; ++index) {
            take(&reports[index * 3]);
        }
    } while (count == capacity);
}

bool keyHeld(int virtualKey) { return virtualKey > 0 && virtualKey < 256 && held[virtualKey]; }

// Before the first pointer report the pointer stands at the viewport's centre.
BOOL pointerPosition(LPPOINT point) {
    *point = pointerSeen ? pointer : POINT{tarnive_viewport_width() / 2, tarnive_viewport_height() / 2};
    return TRUE;
}

void cursorCountChanged(int displayCount) { tarnive_cursor_visible(displayCount >= 0 ? 1 : 0); }

}  // namespace web
