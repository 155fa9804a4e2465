// The Wayland backend's table: what its topic files answer for the platform's functions
// (platform/backend.h), over libwayland-client, xkbcommon and EGL through $WAYLAND_DISPLAY.
#include "platform/common/stock_resources.h"
#include "platform/desktop_backends.h"
#include "platform/wayland/wayland_layer.h"

using namespace wayland;

namespace {

const char* open() { return openDisplay() ? nullptr : openFailure(); }

}  // namespace

extern const PlatformBackend waylandBackend;
const PlatformBackend waylandBackend = {
    "wayland",
    true,   // live: a call that fails by itself is written into a recorded demo
    false,  // glCounted: GL is the driver's, not counted call by call
    true,   // asksScreenSaver: a window's refusal holds an idle inhibitor (or the bus's)
    open, closeDisplay,
    pumpEvents, keyHeld, pointerPosition, screenMetric, cursorCountChanged,
    stock_resources::moduleHandle, stock_resources::loadIcon, stock_resources::loadCursor,
    stock_resources::registerClass, unregisterClass, adjustWindowRect, createWindow,
    showWindow, setForegroundWindow, setFocus, destroyWindow, moveWindow, windowRect, defaultSystemCommand,
    peekMessage, translateMessage, dispatchMessage, postMessage, sendMessage, postQuitMessage, messageBox,
    holdScreenAwake,
    getDC, releaseDC, choosePixelFormat, setPixelFormat, createContext, makeCurrent, deleteContext,
    swapWaits, refreshRate, nullptr, presentNow, glCalls,
    true,  // staleKeysIgnored: a key still down from the keyboard's entry (the launcher's Enter) must not end it
};
