// The pointer's image over our windows: the class's arrow, or while ShowCursor's display count is
// below 0 an invisible one. Defined on our windows only, so elsewhere the pointer stays visible.
#include <X11/cursorfont.h>

#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

bool cursorHidden = false;  // the display count is below 0
Cursor invisibleCursor = None;
Cursor arrowCursor = None;

}  // namespace

Cursor cursorForClass(const WindowClass* windowClass) {
    if (cursorHidden) {
        if (invisibleCursor == None) {
            // A cursor of one transparent pixel, defined on our windows only: elsewhere the
            // pointer stays visible.
            char empty = 0;
            const Pixmap blank = XCreateBitmapFromData(display, rootWindow, &empty, 1, 1);
            XColor black = {};
            invisibleCursor = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
            XFreePixmap(display, blank);
        }
        return invisibleCursor;
    }
    if (windowClass == nullptr || windowClass->cursor == nullptr) {
        return None;
    }
    if (arrowCursor == None) {
        arrowCursor = XCreateFontCursor(display, XC_left_ptr);
    }
    return arrowCursor;
}

void applyCursorToAllWindows() {
    for (auto& entry : windowRecords()) {
        XDefineCursor(display, entry.second.xWindow, cursorForClass(entry.second.windowClass));
    }
    XFlush(display);
}

void cursorCountChanged(int displayCount) {
    const bool hidden = displayCount < 0;
    if (hidden != cursorHidden) {
        cursorHidden = hidden;
        applyCursorToAllWindows();
    }
}

}  // namespace x11
