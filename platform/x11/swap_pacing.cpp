// The buffer swap waits for the display's next refresh, as a GPU driver's swap does by default.
//
// Where GLX offers a swap interval (GLX_EXT_swap_control, GLX_MESA_swap_control) the layer asks
// for one refresh per swap, then watches the first swaps of the first window: if they come no
// faster than the refresh, the driver really waits and the layer leaves the waiting to it. Where
// it offers none (Mesa's software GL on Xvfb) or the interval turns out not to wait (software GL
// on most virtual machines), swapWaits says so, and SwapBuffers (platform/common/face_gl.cpp) has
// each frame finished here (finishFrame), then sleeps until the refresh deadline
// (platform/common/frame_deadline.h) before presentNow sends the frame.
// The rate is that of the monitor the window lies on most, from RandR; a monitor that reports no
// rate (Xvfb's modes have no dot clock) counts as 60 Hz. The monitors are read when a window first
// swaps, and again at its next swap after RandR tells of a changed screen or CRTC (a new mode, a
// monitor added or moved), so that a new rate applies while the window lives.
//
// vblank_mode=0 in the environment, Mesa's own switch for this, turns all of it off.
//
// A window presented as plain pixels (pixel_presentation.h) has no driver swap: it is always
// paced by the deadline's sleep, its frame converted into an image before the sleep and put at
// the deadline.
//
// Paced, Mesa's software rasterizer is given one thread of its own (LP_NUM_THREADS=1, unless the
// environment sets it) instead of one per processor: the picture is at most 1600x1200 pixels,
// which one thread draws well within a refresh, while handing each frame out to a thread per
// processor and waking them all took more than twice the processor time. Unpaced,
// the rasterizer keeps its default, for the highest frame rate. A GPU's driver ignores it.
#include <GL/glx.h>
#include <X11/extensions/Xrandr.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/common/frame_deadline.h"
#include "platform/x11/pixel_presentation.h"
#include "platform/x11/swap_pacing.h"

namespace x11 {

namespace {

typedef void (*SwapIntervalExt)(Display*, GLXDrawable, int);
typedef int (*SwapIntervalMesa)(unsigned int);

enum class Waiting { undecided, off, driver, sleep };

const int64_t nanosecondsPerSecond = 1000000000;
const double defaultRate = 60.0;
// The first swaps after the interval is set may return at once (the driver queues a frame or
// two before it blocks); the ones after them tell whether it waits.
const int settlingSwaps = 4;
const int watchedSwaps = 8;

Waiting waiting = Waiting::undecided;
bool environmentRead = false;
bool pacingWanted = true;

// The monitors as read when the current window first swapped: their rectangles on the root and
// their rates.
struct MonitorRate {
    int left;
    int top;
    int width;
    int height;
    double rate;
};
std::vector<MonitorRate> monitorRates;
double primaryRate = 0.0;
bool monitorsChanged = false;  // RandR told of a change since they were read
int randrEventBase = -1;       // where RandR's events start on this connection; -1 without it

Window pacedWindow = None;
RECT pacedRect = {0, 0, 0, 0};
double pacedRate = defaultRate;
int64_t period = nanosecondsPerSecond / 60;

// While the driver's interval is on trial: swaps seen since it was set, and the returns watched.
int trialSwaps = 0;
int64_t trialFirstReturn = 0;

int64_t monotonicNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * nanosecondsPerSecond + now.tv_nsec;
}

void readEnvironment() {
    if (environmentRead) {
        return;
    }
    environmentRead = true;
    const char* mode = std::getenv("vblank_mode");
    pacingWanted = !(mode != nullptr && std::strcmp(mode, "0") == 0);
    if (!pacingWanted) {
        waiting = Waiting::off;
    }
}

double rateOfModeId(const XRRScreenResources& resources, RRMode id) {
    for (int index = 0; index < resources.nmode; ++index) {
        if (resources.modes[index].id == id) {
            return refreshOfMode(resources.modes[index]);
        }
    }
    return 0.0;
}

// Every lit CRTC with its rate, and the primary output's rate, for the windows to come.
void readMonitorRates() {
    monitorRates.clear();
    primaryRate = 0.0;
    monitorsChanged = false;
    int eventBase = 0;
    int errorBase = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase)) {
        return;
    }
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, rootWindow);
    if (resources == nullptr) {
        return;
    }
    RRCrtc primaryCrtc = None;
    const RROutput primaryOutput = XRRGetOutputPrimary(display, rootWindow);
    if (primaryOutput != None) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, primaryOutput);
        if (output != nullptr) {
            primaryCrtc = output->crtc;
            XRRFreeOutputInfo(output);
        }
    }
    for (int index = 0; index < resources->ncrtc; ++index) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[index]);
        if (crtc == nullptr) {
            continue;
        }
        if (crtc->mode != None && crtc->width > 0 && crtc->height > 0) {
            const double rate = rateOfModeId(*resources, crtc->mode);
            monitorRates.push_back(MonitorRate{crtc->x, crtc->y, static_cast<int>(crtc->width),
                                               static_cast<int>(crtc->height), rate});
            if (resources->crtcs[index] == primaryCrtc) {
                primaryRate = rate;
            }
        }
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
}

int64_t overlap(int start, int length, int otherStart, int otherLength) {
    const int64_t from = std::max<int64_t>(start, otherStart);
    const int64_t to = std::min<int64_t>(static_cast<int64_t>(start) + length, static_cast<int64_t>(otherStart) + otherLength);
    return to > from ? to - from : 0;
}

// The rate of the monitor that shows most of the window; the primary's where it lies on none.
double rateOfWindow(const RECT& rect) {
    const int left = rootX(rect.left);
    const int top = rootY(rect.top);
    const int width = static_cast<int>(rect.right - rect.left);
    const int height = static_cast<int>(rect.bottom - rect.top);
    int64_t bestArea = 0;
    double rate = primaryRate;
    for (const MonitorRate& monitor : monitorRates) {
        const int64_t area = overlap(left, width, monitor.left, monitor.width) *
                             overlap(top, height, monitor.top, monitor.height);
        if (area > bestArea) {
            bestArea = area;
            rate = monitor.rate;
        }
    }
    return rate >= 1.0 ? rate : defaultRate;
}

void useRateOf(const RECT& rect) {
    pacedRect = rect;
    pacedRate = rateOfWindow(rect);
    period = static_cast<int64_t>(static_cast<double>(nanosecondsPerSecond) / pacedRate);
}

bool offered(const char* extensions, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* found = extensions; (found = std::strstr(found, name)) != nullptr; found += length) {
        const bool startsWord = found == extensions || found[-1] == ' ';
        if (startsWord && (found[length] == ' ' || found[length] == '\0')) {
            return true;
        }
    }
    return false;
}

// Asks for one refresh per swap of this window. Mesa's entry points exist whether or not the
// screen supports them, and calling one it does not support crashes: only the extension string
// of the screen tells.
bool askDriverInterval(Window xWindow) {
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    if (extensions == nullptr) {
        return false;
    }
    const unsigned long firstSerial = beginErrorTrap();
    bool asked = false;
    if (offered(extensions, "GLX_EXT_swap_control")) {
        const SwapIntervalExt setInterval = reinterpret_cast<SwapIntervalExt>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
        if (setInterval != nullptr) {
            setInterval(display, xWindow, 1);
            asked = true;
        }
    } else if (offered(extensions, "GLX_MESA_swap_control")) {
        const SwapIntervalMesa setInterval = reinterpret_cast<SwapIntervalMesa>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
        asked = setInterval != nullptr && setInterval(1) == 0;
    }
    return endErrorTrap(firstSerial) && asked;
}

void startWindow(const WindowRecord& window, bool driverSwaps) {
    pacedWindow = window.xWindow;
    readMonitorRates();
    useRateOf(window.rect);
    if (driverSwaps && (waiting == Waiting::undecided || waiting == Waiting::driver)) {
        // A window the driver's interval cannot be set on is paced by sleeping.
        if (!askDriverInterval(window.xWindow)) {
            waiting = Waiting::sleep;
        } else if (waiting == Waiting::undecided) {
            trialSwaps = 0;
        }
    }
}

// The driver waits when the watched swaps came at least three quarters of a refresh apart: a
// swap that does not wait returns as soon as the frame is sent.
void watchDriver(int64_t returned) {
    ++trialSwaps;
    if (trialSwaps == settlingSwaps) {
        trialFirstReturn = returned;
    } else if (trialSwaps == settlingSwaps + watchedSwaps) {
        const int64_t spacing = (returned - trialFirstReturn) / watchedSwaps;
        waiting = spacing * 4 >= period * 3 ? Waiting::driver : Waiting::sleep;
        // The trial is over: where the layer sleeps from now on, it counts from the next frame.
        frame_deadline::restart();
    }
}

void noteWindow(const WindowRecord& window, bool driverSwaps) {
    if (window.xWindow != pacedWindow) {
        startWindow(window, driverSwaps);
    } else if (monitorsChanged) {
        readMonitorRates();
        useRateOf(window.rect);
    } else if (std::memcmp(&window.rect, &pacedRect, sizeof pacedRect) != 0) {
        useRateOf(window.rect);
    }
}

// Whether the swap is known to be paced: by the driver's interval, or by the common deadline.
bool paced(HDC deviceContext) {
    const WindowRecord* window = windowOfDeviceContext(deviceContext);
    if (window == nullptr || window->pixelFormat == 0 || waiting == Waiting::off) {
        return false;
    }
    // Plain pixels are always paced by the deadline's sleep; the driver's swap once its trial is over.
    return pixelsToPresent(*window) != nullptr || waiting == Waiting::driver || waiting == Waiting::sleep;
}

}  // namespace

// The dot clock over the pixels of a whole scan: an interlaced mode shows a field (half its lines)
// per refresh, a double-scanned one draws each line twice.
double refreshOfMode(const XRRModeInfo& mode) {
    double lines = mode.vTotal;
    if (mode.modeFlags & RR_DoubleScan) {
        lines *= 2.0;
    }
    if (mode.modeFlags & RR_Interlace) {
        lines /= 2.0;
    }
    if (mode.dotClock == 0 || mode.hTotal == 0 || lines <= 0.0) {
        return 0.0;
    }
    return static_cast<double>(mode.dotClock) / (static_cast<double>(mode.hTotal) * lines);
}

void chooseSoftwareRasterThreads() {
    if (swapPacingWanted()) {
        setenv("LP_NUM_THREADS", "1", 0);
    }
}

void turnOffSwapPacing() {
    environmentRead = true;
    pacingWanted = false;
    waiting = Waiting::off;
}

bool swapPacingWanted() {
    readEnvironment();
    return pacingWanted;
}

bool swapWaits(HDC deviceContext) {
    readEnvironment();
    const WindowRecord* window = windowOfDeviceContext(deviceContext);
    if (window == nullptr || window->pixelFormat == 0 || waiting == Waiting::off) {
        return true;
    }
    if (pixelsToPresent(*window) != nullptr) {
        noteWindow(*window, false);
        return false;
    }
    noteWindow(*window, true);
    return waiting != Waiting::sleep;
}

// None while the driver's interval is on trial or pacing is off: a pass then never sleeps before
// its work (that sleep would make a driver that does not wait look as if it did).
double refreshRate(HDC deviceContext) { return paced(deviceContext) ? pacedRate : 0.0; }

// Sleeping: the frame is finished first (software GL draws when it is flushed), then sent at the
// deadline, so that frames reach the screen a refresh apart however long each took to draw.
void finishFrame(HDC deviceContext) {
    const WindowRecord* window = windowOfDeviceContext(deviceContext);
    const software_gl::Target* pixels = window != nullptr ? pixelsToPresent(*window) : nullptr;
    if (pixels != nullptr) {
        preparePixels(*window, *pixels);
    } else {
        glFinish();
    }
    // The server handles whatever the pass asked of it meanwhile.
    XFlush(display);
}

BOOL presentNow(HDC deviceContext) {
    const WindowRecord* window = windowOfDeviceContext(deviceContext);
    if (window == nullptr || window->pixelFormat == 0) {
        return FALSE;
    }
    if (const software_gl::Target* pixels = pixelsToPresent(*window)) {
        return putPixels(*window, *pixels) ? TRUE : FALSE;
    }
    // No error trap here: a round trip per frame would cost more than the rest of the layer.
    glXSwapBuffers(display, window->xWindow);
    if (waiting == Waiting::undecided) {
        watchDriver(monotonicNow());
    }
    return TRUE;
}

void watchMonitorChanges() {
    randrEventBase = -1;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // CRTC notifications came with RandR 1.2.
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
        (major == 1 && minor < 2)) {
        return;
    }
    XRRSelectInput(display, rootWindow, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask);
    randrEventBase = eventBase;
}

bool handleMonitorChange(XEvent& event) {
    if (randrEventBase < 0) {
        return false;
    }
    if (event.type == randrEventBase + RRScreenChangeNotify) {
        // Xlib's own idea of the screen's size follows the event.
        XRRUpdateConfiguration(&event);
        monitorsChanged = true;
        return true;
    }
    if (event.type == randrEventBase + RRNotify) {
        monitorsChanged = true;
        return true;
    }
    return false;
}

void forgetPacedWindow(Window xWindow) {
    if (xWindow == pacedWindow) {
        pacedWindow = None;
    }
}

}  // namespace x11
