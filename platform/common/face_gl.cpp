// The platform's device-context, pixel-format and rendering-context functions, and the buffer
// swap with its pacing: a backend whose swap does not wait for the display is paced here.
#include "platform/common/demo_playback.h"
#include "platform/common/face.h"
#include "platform/common/frame_deadline.h"
#include "platform/common/pass_clock.h"

using namespace fault_injection;

namespace {

face::SwapObserver swapObserver = nullptr;
void* swapObserverUser = nullptr;

// The frame goes out at the display's next refresh: the backend's swap waits for it, or the
// drawing is finished first and the common deadline sleeps until it. Either way the next deadline
// is known, for the sleep before the next pass's work.
BOOL presentPaced(HDC deviceContext) {
    const PlatformBackend& backend = face::backend();
    if (!backend.swapWaits(deviceContext)) {
        if (backend.finishFrame != nullptr) {
            backend.finishFrame(deviceContext);
        }
        frame_deadline::noteWorkDone();
        frame_deadline::waitForNext(backend.refreshRate(deviceContext));
        return backend.presentNow(deviceContext);
    }
    frame_deadline::noteWorkDone();
    const BOOL shown = backend.presentNow(deviceContext);
    // A timed demo runs unpaced, whatever the backend's swap does.
    frame_deadline::noteWaitedSwap(demo_playback::timing() ? 0.0 : backend.refreshRate(deviceContext));
    return shown;
}

}  // namespace

namespace face {

void setSwapObserver(SwapObserver observer, void* user) {
    swapObserver = observer;
    swapObserverUser = user;
}

void resetGl() {
    setSwapObserver(nullptr, nullptr);
    frame_deadline::reset();
}

}  // namespace face

HDC WINAPI GetDC(HWND window) {
    return face::failable<HDC>(opGetDC, [&] { return face::backend().getDC(window); });
}

int WINAPI ReleaseDC(HWND window, HDC deviceContext) {
    return face::failable<int>(opReleaseDC, [&] { return face::backend().releaseDC(window, deviceContext); });
}

int WINAPI ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* descriptor) {
    return face::failable<int>(opChoosePixelFormat,
                               [&] { return face::backend().choosePixelFormat(deviceContext, descriptor); });
}

BOOL WINAPI SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR* descriptor) {
    return face::failable<BOOL>(opSetPixelFormat,
                                [&] { return face::backend().setPixelFormat(deviceContext, format, descriptor); });
}

HGLRC WINAPI wglCreateContext(HDC deviceContext) {
    return face::failable<HGLRC>(opwglCreateContext, [&] { return face::backend().createContext(deviceContext); });
}

BOOL WINAPI wglMakeCurrent(HDC deviceContext, HGLRC context) {
    return face::failable<BOOL>(opwglMakeCurrent, [&] { return face::backend().makeCurrent(deviceContext, context); });
}

BOOL WINAPI wglDeleteContext(HGLRC context) {
    return face::failable<BOOL>(opwglDeleteContext, [&] { return face::backend().deleteContext(context); });
}

BOOL WINAPI SwapBuffers(HDC deviceContext) {
    // Every call ends the drawing of a pass, window or not.
    pass_clock::noteSwap();
    const BOOL shown = face::failable<BOOL>(opSwapBuffers, [&] { return presentPaced(deviceContext); });
    if (shown) {
        demo_playback::noteShownFrame();
    }
    if (swapObserver != nullptr) {
        swapObserver(pass_clock::swapsSoFar(), swapObserverUser);
    }
    return shown;
}
