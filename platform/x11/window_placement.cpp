// Where each window really is: its rectangle follows the server's configure and reparent events
// (translated to the root inside a window manager's frame), and after a move the real place is
// read back for a while, since a compositor may ignore or change a move without telling.
#include "platform/common/window_rect.h"
#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

// A compositor may ignore a client's move (weston, sway and cage place X windows themselves) or
// change it (keeping the window on the screen) without the configure event an X window manager
// sends. So after a move the real place is read back, at most every placementCheckInterval, until
// placementCheckPeriod after the last move: a few round trips per move, never one per pass.
const long long placementCheckDelay = 20;
const long long placementCheckInterval = 40;
const long long placementCheckPeriod = 400;

// Where the window's top-left now is on the root: one round trip, made only on the events that
// tell of a frame (a real configure event inside one, a reparent), never per pass.
bool rootPositionOf(const WindowRecord& window, int* x, int* y) {
    Window child = 0;
    return XTranslateCoordinates(display, window.xWindow, rootWindow, 0, 0, x, y, &child) != False;
}

void notePlacement(WindowRecord& window, int x, int y, int width, int height) {
    const RECT previous = window.rect;
    window.rect = window_rect::at(platformX(x), platformY(y), width, height);
    const bool sized = (previous.right - previous.left) != width || (previous.bottom - previous.top) != height;
    const bool moved = previous.left != window.rect.left || previous.top != window.rect.top;
    if (sized) {
        queueEventMessage(window.handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    }
    if (moved) {
        queueEventMessage(window.handle, WM_MOVE, 0, MAKELPARAM(window.rect.left, window.rect.top));
    }
}

// The window's place and size as the server has them now; configure events older than the
// question are already part of the answer.
void readBackPlacement(WindowRecord& window) {
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    const unsigned long serial = NextRequest(display);
    if (!XGetGeometry(display, window.xWindow, &root, &x, &y, &width, &height, &border, &depth) ||
        !rootPositionOf(window, &x, &y)) {
        return;
    }
    window.placementSerial = serial;
    notePlacement(window, x, y, static_cast<int>(width), static_cast<int>(height));
}

}  // namespace

void noteConfigure(WindowRecord& window, const XConfigureEvent& event) {
    if (event.serial < window.placementSerial) {
        return;
    }
    int x = event.x;
    int y = event.y;
    // Synthetic events from a window manager carry root coordinates; real ones are relative to
    // the parent, which is the root unless the window sits in a manager's frame.
    if (!event.send_event && window.parent != rootWindow) {
        rootPositionOf(window, &x, &y);
    }
    notePlacement(window, x, y, event.width, event.height);
}

void noteReparent(WindowRecord& window, const XReparentEvent& event) {
    // A manager may place the window in its frame and send no configure event after: the real
    // event that came before the reparent was relative to the root, and no longer holds.
    window.parent = event.parent;
    if (window.parent != rootWindow) {
        // Some managers (weston's) move the frame later and tell the client nothing: follow the
        // frame's own configure events.
        XSelectInput(display, window.parent, StructureNotifyMask);
    }
    if (event.serial < window.placementSerial) {
        return;
    }
    int x = event.x;
    int y = event.y;
    if (window.parent != rootWindow) {
        rootPositionOf(window, &x, &y);
    }
    notePlacement(window, x, y, window.rect.right - window.rect.left, window.rect.bottom - window.rect.top);
}

void noteFrameConfigure(WindowRecord& window) {
    int x = 0;
    int y = 0;
    if (!rootPositionOf(window, &x, &y)) {
        return;
    }
    notePlacement(window, x, y, window.rect.right - window.rect.left, window.rect.bottom - window.rect.top);
}

void schedulePlacementCheck(WindowRecord& window) {
    const long long now = monotonicMilliseconds();
    if (window.nextPlacementCheck < now || now >= window.placementCheckUntil) {
        window.nextPlacementCheck = now + placementCheckDelay;
    }
    window.placementCheckUntil = now + placementCheckPeriod;
}

void checkPlacements() {
    long long now = 0;
    for (auto& entry : windowRecords()) {
        WindowRecord& window = entry.second;
        if (window.placementCheckUntil == 0) {
            continue;
        }
        now = now != 0 ? now : monotonicMilliseconds();
        if (now >= window.nextPlacementCheck) {
            readBackPlacement(window);
            window.nextPlacementCheck = now + placementCheckInterval;
        }
        if (now >= window.placementCheckUntil) {
            window.placementCheckUntil = 0;
        }
    }
}

}  // namespace x11
