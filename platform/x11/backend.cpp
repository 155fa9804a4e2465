// The X11 backend's table: what its topic files answer for the platform's functions
// (platform/backend.h), over Xlib and GLX through $DISPLAY.
#include <cstdio>

#include "platform/common/stock_resources.h"
#include "platform/desktop_backends.h"
#include "platform/x11/pixel_presentation.h"
#include "platform/x11/x11_layer.h"

using namespace x11;

namespace {

const char* open() {
    if (openDisplay()) {
        return nullptr;
    }
    static char reason[512];
    std::snprintf(reason, sizeof reason, "cannot open the X display \"%s\"; the demo needs an X server",
                  XDisplayName(nullptr));
    return reason;
}

}  // namespace

extern const PlatformBackend x11Backend;
const PlatformBackend x11Backend = {
    "x11",
    true,   // live: a call that fails by itself is written into a recorded demo
    false,  // glCounted: GL calls (the driver's or the software table's) are not counted call by call
    true,   // asksScreenSaver: a window's refusal suspends the server's saver and holds the bus inhibitor
    open, closeDisplay,
    pumpIfAnythingArrived, keyHeld, pointerPosition, screenMetric, cursorCountChanged,
    stock_resources::moduleHandle, stock_resources::loadIcon, stock_resources::loadCursor,
    stock_resources::registerClass, unregisterClass, adjustWindowRect, createWindow,
    showWindow, setForegroundWindow, setFocus, destroyWindow, moveWindow, windowRect, defaultSystemCommand,
    peekMessage, translateMessage, dispatchMessage, postMessage, sendMessage, postQuitMessage, messageBox,
    holdScreenAwake,
    getDC, releaseDC, choosePixelFormat, setPixelFormat, createContext, makeCurrent, deleteContext,
    swapWaits, refreshRate, finishFrame, presentNow, glCalls,
    true,  // staleKeysIgnored: a button Xwayland still holds from before the run must not end it
};
