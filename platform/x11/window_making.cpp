// The X window behind a handle: made unmapped at the record's rectangle, made again with another
// visual (X fixes a window's visual when it is created), mapped and waited for.
#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

// KeymapStateMask: the server's key state right after each FocusIn (see input.cpp).
const long xEventMask = StructureNotifyMask | FocusChangeMask | KeyPressMask | KeyReleaseMask | PointerMotionMask |
                        EnterWindowMask | LeaveWindowMask | KeymapStateMask;

}  // namespace

Window makeXWindow(WindowRecord& window, Visual* visual, int depth, Colormap colormap) {
    XSetWindowAttributes attributes;
    attributes.event_mask = xEventMask;
    attributes.border_pixel = 0;
    attributes.background_pixmap = None;
    attributes.colormap = colormap;
    attributes.cursor = cursorForClass(window.windowClass);
    const unsigned long mask = CWEventMask | CWBorderPixel | CWBackPixmap | CWColormap | CWCursor;
    window.placementSerial = NextRequest(display);
    window.xWindow = XCreateWindow(display, rootWindow, rootX(window.rect.left), rootY(window.rect.top),
                                   clientWidth(window.rect), clientHeight(window.rect), 0, depth, InputOutput,
                                   visual, mask, &attributes);
    window.parent = rootWindow;
    window.visual = visual;
    window.mapped = false;
    setWindowProperties(window);
    return window.xWindow;
}

bool recreateXWindow(WindowRecord& window, Visual* visual, int depth) {
    const unsigned long firstSerial = beginErrorTrap();
    const Window previous = window.xWindow;
    const Colormap previousColormap = window.colormap;
    const bool defaultVisual = visual == DefaultVisual(display, DefaultScreen(display));
    window.colormap = defaultVisual ? None : XCreateColormap(display, rootWindow, visual, AllocNone);
    makeXWindow(window, visual, depth, defaultVisual ? DefaultColormap(display, DefaultScreen(display)) : window.colormap);
    XDestroyWindow(display, previous);
    if (previousColormap != None) {
        XFreeColormap(display, previousColormap);
    }
    const bool created = endErrorTrap(firstSerial);
    if (created && window.visible) {
        mapAndWait(window);
    }
    return created;
}

void mapAndWait(WindowRecord& window) {
    XMapRaised(display, window.xWindow);
    waitUntilMapped(window);
}

bool waitUntilMapped(WindowRecord& window) {
    // A manager may keep a new window unmapped (on another workspace, say): stop waiting then.
    const int patienceMilliseconds = 2000;
    const HWND handle = window.handle;
    for (int waited = 0; waited < patienceMilliseconds; waited += 10) {
        pumpEvents();
        WindowRecord* live = findWindow(handle);
        if (live == nullptr || live->mapped) {
            return live != nullptr;
        }
        waitForInput(10);
    }
    return false;
}

}  // namespace x11
