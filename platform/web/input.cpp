// Keys, buttons and the pointer on the page, answered from the page's own event tables: the page
// is the whole system, so a key counts wherever on the page it is pressed.
#include "platform/web/page.h"
#include "platform/web/web_layer.h"

using namespace web;

static bool seenDown[256];

SHORT WINAPI GetAsyncKeyState(int virtualKey) {
    enter(fault_injection::opGetAsyncKeyState);
    if (virtualKey < 0 || virtualKey >= 256) {
        return 0;
    }
    uint16_t state = 0;
    if (tarnive_key_down(virtualKey)) {
        // Bit 0 tells of a press since the previous query of this key.
        state = seenDown[virtualKey] ? 0x8000 : 0x8001;
        seenDown[virtualKey] = true;
    } else {
        seenDown[virtualKey] = false;
    }
    return static_cast<SHORT>(state);
}

// The pointer in viewport pixels, where the page last saw it (the viewport's centre before that).
BOOL WINAPI GetCursorPos(LPPOINT point) {
    const bool fails = enter(fault_injection::opGetCursorPos);
    if (fails || point == nullptr) {
        return FALSE;
    }
    *point = POINT{tarnive_pointer_x(), tarnive_pointer_y()};
    return TRUE;
}

int WINAPI ShowCursor(BOOL show) {
    enter(fault_injection::opShowCursor);
    static int displayCount = 0;
    displayCount += show ? 1 : -1;
    tarnive_cursor_visible(displayCount >= 0 ? 1 : 0);
    return displayCount;
}
