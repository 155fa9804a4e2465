// The refresh rate SwapBuffers paces to, from a monitor's RandR mode. (Xvfb's one mode has no
// dot clock, so the paced rate on it cannot tell these apart: they are checked here.) Then the
// rate followed while a window lives, as RandR tells of a new mode on a private Xvfb.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/desktop_backends.h"
#include "platform/x11/swap_pacing.h"
#include "platform/x11/x11_layer.h"
#include "tests/e2e/x_session.h"

namespace {

XRRModeInfo mode(unsigned long dotClock, unsigned int hTotal, unsigned int vTotal, XRRModeFlags flags) {
    XRRModeInfo info = {};
    info.dotClock = dotClock;
    info.hTotal = hTotal;
    info.vTotal = vTotal;
    info.modeFlags = flags;
    return info;
}

}  // namespace

TEST(SwapPacingRate, IsTheModesDotClockOverTheScansPixels) {
    const struct {
        const char* what;
        XRRModeInfo mode;
        double hertz;
    } cases[] = {
        {"1920x1080 at 60 Hz", mode(148500000, 2200, 1125, 0), 60.0},
        {"1920x1080 at 50 Hz", mode(148500000, 2640, 1125, 0), 50.0},
        {"1920x1080 at 120 Hz", mode(297000000, 2200, 1125, 0), 120.0},
        {"1080i: a field of half the lines each refresh", mode(74250000, 2200, 1125, RR_Interlace), 60.0},
        {"320x240 double-scanned: each line twice", mode(12576000, 400, 262, RR_DoubleScan), 60.0},
        {"no dot clock, as on Xvfb", mode(0, 0, 0, 0), 0.0},
        {"a clock without timings", mode(148500000, 0, 0, 0), 0.0},
    };
    for (const auto& entry : cases) {
        EXPECT_NEAR(x11::refreshOfMode(entry.mode), entry.hertz, 1e-9) << entry.what;
    }
}

// ---- A rate that changes while the window lives, on Xvfb (whose RandR takes new modes) ---------

namespace {

// The server's own output shows a new mode of that timing (a dot clock of 0 puts back the first
// mode, which has none).
void showMode(Display* display, const char* name, unsigned long dotClock, unsigned int hTotal, unsigned int vTotal) {
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    ASSERT_NE(resources, nullptr);
    ASSERT_GE(resources->noutput, 1);
    ASSERT_GE(resources->ncrtc, 1);
    RROutput output = resources->outputs[0];
    RRMode shown = resources->nmode > 0 ? resources->modes[0].id : None;
    if (dotClock != 0) {
        XRRModeInfo info = {};
        info.width = 1920;
        info.height = 1080;
        info.dotClock = dotClock;
        info.hSyncStart = 2008;
        info.hSyncEnd = 2052;
        info.hTotal = hTotal;
        info.vSyncStart = 1084;
        info.vSyncEnd = 1089;
        info.vTotal = vTotal;
        info.name = const_cast<char*>(name);
        info.nameLength = static_cast<unsigned int>(std::strlen(name));
        shown = XRRCreateMode(display, root, &info);
        XRRAddOutputMode(display, output, shown);
    }
    EXPECT_EQ(XRRSetCrtcConfig(display, resources, resources->crtcs[0], CurrentTime, 0, 0, shown, RR_Rotate_0, &output, 1),
              RRSetConfigSuccess)
        << name;
    XRRFreeScreenResources(resources);
    XSync(display, False);
}

LRESULT CALLBACK quietProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Passes as the program makes them: the pointer read (events taken in), the frame swapped.
double rateAfterPasses(HDC deviceContext, int milliseconds, double awaited) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    double rate = 0.0;
    do {
        POINT pointer;
        GetCursorPos(&pointer);
        SwapBuffers(deviceContext);
        rate = x11::refreshRate(deviceContext);
    } while (std::fabs(rate - awaited) > 0.01 && std::chrono::steady_clock::now() < until);
    return rate;
}

}  // namespace

TEST(SwapPacingRate, ANewModeOfTheMonitorIsPacedToWithinASecondWhileTheWindowLives) {
    XServer server;
    ASSERT_NE(server.display(), nullptr);
    setenv("DISPLAY", server.name().c_str(), 1);
    platform_backend::select(&x11Backend);
    ASSERT_TRUE(x11::openDisplay());
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = quietProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "Paced";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    const HWND window = CreateWindowExA(WS_EX_APPWINDOW, "Paced", "paced", WS_POPUP, 100, 100, 320, 240, nullptr,
                                        nullptr, windowClass.hInstance, nullptr);
    const HDC deviceContext = GetDC(window);
    PIXELFORMATDESCRIPTOR request = {};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 24;
    ASSERT_TRUE(SetPixelFormat(deviceContext, ChoosePixelFormat(deviceContext, &request), &request));
    const HGLRC context = wglCreateContext(deviceContext);
    ASSERT_TRUE(wglMakeCurrent(deviceContext, context));
    ShowWindow(window, SW_SHOW);
    // Once the driver's interval is judged, the window is paced to its monitor: 60 Hz on Xvfb's own
    // mode, which has no dot clock.
    EXPECT_NEAR(rateAfterPasses(deviceContext, 2000, 60.0), 60.0, 0.01);

    const struct {
        const char* name;
        unsigned long dotClock;
        unsigned int hTotal;
        unsigned int vTotal;
        double hertz;
    } modes[] = {
        {"1920x1080 at 50 Hz", 148500000, 2640, 1125, 50.0},
        {"1920x1080 at 75 Hz", 185625000, 2200, 1125, 75.0},
        {"the server's own mode again", 0, 0, 0, 60.0},
    };
    for (const auto& mode : modes) {
        showMode(server.display(), mode.name, mode.dotClock, mode.hTotal, mode.vTotal);
        EXPECT_NEAR(rateAfterPasses(deviceContext, 1000, mode.hertz), mode.hertz, 0.01) << mode.name;
    }
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    DestroyWindow(window);
    UnregisterClassA("Paced", windowClass.hInstance);
    x11::closeDisplay();
}
