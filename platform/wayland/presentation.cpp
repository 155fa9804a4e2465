// Presentation paced by the compositor's frame callbacks, with a bound: a frame waits for the
// callback of the one before it at most one refresh period, then goes on, so a window the
// compositor does not draw (hidden, on no output) never stops the run. The swap itself never
// waits (no swap interval, gl_context.cpp). A frame drawn in memory is attached as a wl_shm
// buffer and committed; one drawn by EGL is its swap. Either carries the device scale it was
// drawn at, and the next frame is drawn at the scale the surface wants then.
#include <time.h>

#include "platform/wayland/wayland_layer.h"

namespace wayland {

namespace {

// The bound of one wait: a 60 Hz period, whatever the output's rate.
const long long periodNanoseconds = 1000000000LL / 60;

long long monotonicNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void frameDone(void* data, wl_callback* callback, uint32_t) {
    WindowRecord* window = findWindow(static_cast<HWND>(data));
    if (window != nullptr && window->frameCallback == callback) {
        window->frameCallback = nullptr;
    }
    wl_callback_destroy(callback);
}

const wl_callback_listener frameListener = {frameDone};

// Until the last frame's callback came, or the bound: events are dispatched meanwhile.
void waitForFrameCallback(HWND handle) {
    const long long until = monotonicNanoseconds() + periodNanoseconds;
    for (;;) {
        WindowRecord* window = findWindow(handle);
        if (window == nullptr || window->frameCallback == nullptr) {
            return;
        }
        const long long left = until - monotonicNanoseconds();
        if (left <= 0) {
            return;
        }
        waitForEvents(static_cast<int>((left + 999999) / 1000000));
    }
}

}  // namespace

void forgetFrameCallback(WindowRecord& window) {
    if (window.frameCallback != nullptr) {
        // A callback that still comes finds its proxy gone and is dropped by the library.
        wl_callback_destroy(window.frameCallback);
        window.frameCallback = nullptr;
    }
}

bool swapWaits(HDC) { return true; }

double refreshRate(HDC) {
    // The period of the frames the compositor presented, where it reports one; else the mode's.
    const double presented = presentedRefreshRate();
    if (presented > 0.0) {
        return presented;
    }
    const int millihertz = outputRefreshMillihertz();
    return millihertz > 0 ? millihertz / 1000.0 : 60.0;
}

namespace {

// The frame drawn in memory, attached and committed with the frame callback asked; a frame
// whose buffer did not come back in time is dropped.
void commitPixels(WindowRecord& window, const software_gl::Target& pixels) {
    if (!attachPixels(window, pixels)) {
        return;
    }
    window.frameCallback = wl_surface_frame(window.surface);
    wl_callback_add_listener(window.frameCallback, &frameListener, window.handle);
    askPresentationFeedback(window.surface);
    wl_surface_commit(window.surface);
}

}  // namespace

BOOL presentNow(HDC deviceContext) {
    WindowRecord* window = windowOfDeviceContext(deviceContext);
    if (window == nullptr || window->pixelFormat == 0 ||
        (pixelsToPresent(*window) == nullptr && window->eglSurface == nullptr)) {
        return FALSE;
    }
    const HWND handle = window->handle;
    if (!window->configured) {
        // Not shown, or its first configure is still to come: no buffer may be attached yet.
        pumpEvents();
        return TRUE;
    }
    waitForFrameCallback(handle);
    window = findWindow(handle);
    if (window == nullptr || !window->configured) {
        return window != nullptr ? TRUE : FALSE;
    }
    forgetFrameCallback(*window);
    // The buffer's scale goes with the commit that carries the buffer drawn at it.
    applySurfaceScale(*window, drawnScale(*window), static_cast<int>(window->rect.right - window->rect.left),
                      static_cast<int>(window->rect.bottom - window->rect.top));
    if (const software_gl::Target* pixels = pixelsToPresent(*window)) {
        commitPixels(*window, *pixels);
    } else {
        // Asked before the swap, whose commit carries it.
        window->frameCallback = wl_surface_frame(window->surface);
        wl_callback_add_listener(window->frameCallback, &frameListener, handle);
        askPresentationFeedback(window->surface);
        if (!swapWindowBuffers(*window)) {
            if (wl_display_get_error(display) != 0) {
                lostCompositor();
            }
            return FALSE;
        }
    }
    flush();
    if ((window = findWindow(handle)) != nullptr) {
        followDeviceScale(*window);
    }
    return TRUE;
}

}  // namespace wayland
