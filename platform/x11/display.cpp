// The connection to the X server, the primary monitor and the screen metrics.
#include <X11/extensions/Xrandr.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>

#include "platform/x11/swap_pacing.h"
#include "platform/x11/x11_layer.h"

namespace x11 {

// Null while no connection is open, which is what closeDisplay tests.
Display* display = nullptr;
Window rootWindow = 0;
Atoms atoms;

namespace {

// The primary monitor in root coordinates.
struct Monitor {
    int left;
    int top;
    int width;
    int height;
};
Monitor primary = {0, 0, 0, 0};

// The order of the names, the ten values and the fields of Atoms must agree, since they are
// matched by position alone. False creates names the server does not know yet.
void internAtoms() {
    const char* names[] = {"WM_PROTOCOLS",        "WM_DELETE_WINDOW",           "_MOTIF_WM_HINTS",
                           "_NET_WM_NAME",        "UTF8_STRING",                "_NET_ACTIVE_WINDOW",
                           "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
                           "_NET_WM_PID"};
    Atom values[10];
    XInternAtoms(display, const_cast<char**>(names), 10, False, values);
    atoms = Atoms{values[0], values[1], values[2], values[3], values[4],
                  values[5], values[6], values[7], values[8], values[9]};
}

// The XRandR primary monitor; without one (or without XRandR 1.5) the whole X screen.
void readPrimaryMonitor() {
    const int screen = DefaultScreen(display);
    // Set first, so that the early return below, or a list without a primary monitor, leaves the
    // whole screen in place.
    primary = Monitor{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // Monitors came with XRandR 1.5: version 1.4 stops here, 1.5 goes on.
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
        (major == 1 && minor < 5)) {
        return;
    }
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, rootWindow, True, &count);
    for (int index = 0; index < count; ++index) {
        if (monitors[index].primary) {
            primary = Monitor{monitors[index].x, monitors[index].y, monitors[index].width, monitors[index].height};
        }
    }
    if (monitors != nullptr) {
        XRRFreeMonitors(monitors);
    }
}

}  // namespace

bool openDisplay() {
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    installErrorHandlers();
    rootWindow = DefaultRootWindow(display);
    internAtoms();
    readPrimaryMonitor();
    watchMonitorChanges();
    startInputTracking();
    return true;
}

void closeDisplay() {
    if (display != nullptr) {
        // The run's end has normally let the screen sleep already; a caller that closes the
        // connection with a window still refusing the saver (a test, say) is let go of it here.
        holdScreenAwake(false);
        releaseKeptWindows();
        forgetPixelFormats();
        XCloseDisplay(display);
        display = nullptr;
    }
}

// X carries window positions as 16-bit numbers: a place beyond them is put at their edge (and the
// sum is formed in 64 bits, so that no platform coordinate overflows it).
static int rootCoordinate(int platformValue, int offset) {
    // With the monitor's left edge at 1920, 100 becomes 2020, and 40000 becomes 41920, which is
    // cut to 32767.
    const int64_t sum = static_cast<int64_t>(platformValue) + offset;
    return static_cast<int>(std::min<int64_t>(std::max<int64_t>(sum, INT16_MIN), INT16_MAX));
}

int rootX(int platformXValue) { return rootCoordinate(platformXValue, primary.left); }
int rootY(int platformYValue) { return rootCoordinate(platformYValue, primary.top); }
// Undoes rootX except where that clamped: 32767 comes back as 30847 with a left edge of 1920, not
// as the 40000 given.
int platformX(int rootXValue) { return rootXValue - primary.left; }
int platformY(int rootYValue) { return rootYValue - primary.top; }
int primaryWidth() { return primary.width; }
int primaryHeight() { return primary.height; }

bool waitForInput(int timeoutMilliseconds) {
    // poll watches only the socket, so requests still buffered are sent before waiting, and events
    // Xlib has already read into its queue are looked for first.
    XFlush(display);
    if (XQLength(display) > 0) {
        return true;
    }
    pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    // False on a timeout and also when a signal interrupts the wait. True means the connection has
    // something to read, which need not be an event.
    return poll(&connection, 1, timeoutMilliseconds) > 0;
}

int screenMetric(int index) {
    if (index == SM_CXSCREEN) {
        return primaryWidth();
    }
    if (index == SM_CYSCREEN) {
        return primaryHeight();
    }
    return 0;
}

}  // namespace x11
