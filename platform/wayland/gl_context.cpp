// Device contexts, pixel formats and rendering contexts over EGL on wl_egl_window.
//
// The pixel formats are the layer's two (platform/common/pixel_formats.h); SetPixelFormat picks
// the EGL config that draws desktop OpenGL to windows with what the descriptor asks (the program
// uses glDrawPixels and glPixelZoom, so the context is a compatibility one). A window's EGL
// surface is made when a context is first made current on it, and draws without a swap interval:
// eglSwapBuffers never waits for the compositor, the frame callbacks pace it (presentation.cpp).
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <malloc.h>
#include <wayland-egl.h>

#include <cstdint>
#include <tuple>

#include "platform/common/pixel_formats.h"
#include "platform/wayland/wayland_layer.h"

namespace wayland {

namespace {

struct RenderingContext {
    EGLContext context;
    EGLConfig config;
};

EGLDisplay eglDisplay = EGL_NO_DISPLAY;
bool eglTried = false;
std::map<HDC, HWND> deviceContexts;
std::map<HWND, EGLConfig> windowConfigs;
std::map<HGLRC, RenderingContext> renderingContexts;
HGLRC currentContext = nullptr;
uintptr_t nextDeviceContext = 0x20000;
uintptr_t nextRenderingContext = 0x30000;

// As on X: Mesa's software rasterizer frees and takes again a few hundred kilobytes in every
// glDrawPixels; fixed thresholds keep that memory in the heap for reuse instead of faulting it in
// again each frame.
void keepFreedMemoryInTheHeap() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

bool reachEgl() {
    if (eglTried) {
        return eglDisplay != EGL_NO_DISPLAY;
    }
    eglTried = true;
    eglDisplay = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, display, nullptr);
    if (eglDisplay == EGL_NO_DISPLAY) {
        eglDisplay = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(display));
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (eglDisplay == EGL_NO_DISPLAY || !eglInitialize(eglDisplay, &major, &minor) || !eglBindAPI(EGL_OPENGL_API)) {
        eglDisplay = EGL_NO_DISPLAY;
        return false;
    }
    return true;
}

EGLint configAttribute(EGLConfig config, EGLint attribute) {
    EGLint value = 0;
    eglGetConfigAttrib(eglDisplay, config, attribute, &value);
    return value;
}

// Lower is closer: no caveat, no alpha (a compositor would blend the window by it), 8 bits a
// colour, the least depth and stencil beyond what was asked.
std::tuple<int, int, int, int, int> distance(EGLConfig config) {
    return std::make_tuple(configAttribute(config, EGL_CONFIG_CAVEAT) != EGL_NONE ? 1 : 0,
                           configAttribute(config, EGL_ALPHA_SIZE),
                           configAttribute(config, EGL_RED_SIZE) + configAttribute(config, EGL_GREEN_SIZE) +
                                   configAttribute(config, EGL_BLUE_SIZE) ==
                               24
                               ? 0
                               : 1,
                           configAttribute(config, EGL_DEPTH_SIZE), configAttribute(config, EGL_STENCIL_SIZE));
}

bool chooseConfig(const PIXELFORMATDESCRIPTOR* descriptor, EGLConfig* chosen) {
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_WINDOW_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,
                             EGL_RED_SIZE,
                             1,
                             EGL_GREEN_SIZE,
                             1,
                             EGL_BLUE_SIZE,
                             1,
                             EGL_DEPTH_SIZE,
                             descriptor != nullptr ? descriptor->cDepthBits : 0,
                             EGL_STENCIL_SIZE,
                             descriptor != nullptr ? descriptor->cStencilBits : 0,
                             EGL_NONE};
    EGLConfig configs[256];
    EGLint count = 0;
    if (!eglChooseConfig(eglDisplay, wanted, configs, 256, &count) || count <= 0) {
        return false;
    }
    int best = 0;
    for (int index = 1; index < count; ++index) {
        if (distance(configs[index]) < distance(configs[best])) {
            best = index;
        }
    }
    *chosen = configs[best];
    return true;
}

bool releaseCurrentContext() {
    if (currentContext == nullptr) {
        return true;
    }
    currentContext = nullptr;
    return eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
}

int windowWidth(const WindowRecord& window) {
    const int width = static_cast<int>(window.rect.right - window.rect.left);
    return width > 0 ? width : 1;
}

int windowHeight(const WindowRecord& window) {
    const int height = static_cast<int>(window.rect.bottom - window.rect.top);
    return height > 0 ? height : 1;
}

bool makeWindowSurface(WindowRecord& window, EGLConfig config) {
    if (window.eglSurface != nullptr) {
        return true;
    }
    if (window.eglWindow == nullptr) {
        window.eglWindow = wl_egl_window_create(window.surface, windowWidth(window), windowHeight(window));
        if (window.eglWindow == nullptr) {
            return false;
        }
    }
    const EGLSurface surface = eglCreatePlatformWindowSurface(eglDisplay, config, window.eglWindow, nullptr);
    if (surface == EGL_NO_SURFACE) {
        return false;
    }
    window.eglSurface = surface;
    return true;
}

}  // namespace

WindowRecord* windowOfDeviceContext(HDC deviceContext) {
    const auto entry = deviceContexts.find(deviceContext);
    return entry == deviceContexts.end() ? nullptr : findWindow(entry->second);
}

void releaseWindowGl(WindowRecord& window) {
    forgetFrameCallback(window);
    if (window.eglSurface != nullptr) {
        if (currentContext != nullptr && eglGetCurrentSurface(EGL_DRAW) == window.eglSurface) {
            // A context stays current without a surface, as a window's destruction leaves it on
            // the original platform; drawing with it then has no effect.
            eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE,
                           renderingContexts[currentContext].context);
        }
        eglDestroySurface(eglDisplay, window.eglSurface);
        window.eglSurface = nullptr;
    }
    if (window.eglWindow != nullptr) {
        wl_egl_window_destroy(window.eglWindow);
        window.eglWindow = nullptr;
    }
    windowConfigs.erase(window.handle);
    if (window.deviceContext != nullptr) {
        deviceContexts.erase(window.deviceContext);
        window.deviceContext = nullptr;
    }
}

void resizeWindowGl(WindowRecord& window) {
    if (window.eglWindow != nullptr) {
        wl_egl_window_resize(window.eglWindow, windowWidth(window), windowHeight(window), 0, 0);
    }
}

bool swapWindowBuffers(WindowRecord& window) {
    if (window.eglSurface == nullptr) {
        return false;
    }
    return eglSwapBuffers(eglDisplay, window.eglSurface) == EGL_TRUE;
}

void closeGl() {
    if (eglDisplay == EGL_NO_DISPLAY) {
        eglTried = false;
        return;
    }
    releaseCurrentContext();
    for (auto& entry : windowRecords()) {
        releaseWindowGl(entry.second);
    }
    for (auto& entry : renderingContexts) {
        eglDestroyContext(eglDisplay, entry.second.context);
    }
    renderingContexts.clear();
    eglTerminate(eglDisplay);
    eglReleaseThread();
    eglDisplay = EGL_NO_DISPLAY;
    eglTried = false;
}

HDC getDC(HWND window) {
    WindowRecord* record = findWindow(window);
    if (record == nullptr) {
        return nullptr;
    }
    // The class keeps its own device context: every GetDC of the window returns the same one.
    if (record->deviceContext == nullptr) {
        record->deviceContext = reinterpret_cast<HDC>(nextDeviceContext);
        nextDeviceContext += 0x10;
        deviceContexts[record->deviceContext] = window;
    }
    return record->deviceContext;
}

int releaseDC(HWND window, HDC deviceContext) {
    const auto entry = deviceContexts.find(deviceContext);
    return (entry != deviceContexts.end() && entry->second == window) ? 1 : 0;
}

int choosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* descriptor) {
    if (windowOfDeviceContext(deviceContext) == nullptr || !reachEgl()) {
        return 0;
    }
    EGLConfig config = nullptr;
    return chooseConfig(descriptor, &config) ? pixel_formats::choose(descriptor) : 0;
}

BOOL setPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR* descriptor) {
    WindowRecord* window = windowOfDeviceContext(deviceContext);
    if (window == nullptr || window->pixelFormat != 0 || format < 1 || format > pixel_formats::count ||
        !reachEgl()) {
        return FALSE;
    }
    EGLConfig config = nullptr;
    if (!chooseConfig(descriptor, &config)) {
        return FALSE;
    }
    windowConfigs[window->handle] = config;
    window->pixelFormat = format;
    return TRUE;
}

HGLRC createContext(HDC deviceContext) {
    const WindowRecord* window = windowOfDeviceContext(deviceContext);
    if (window == nullptr || window->pixelFormat == 0) {
        return nullptr;
    }
    keepFreedMemoryInTheHeap();
    const EGLConfig config = windowConfigs[window->handle];
    // No version asked: a compatibility context, which has the fixed-function pipeline.
    const EGLContext context = eglCreateContext(eglDisplay, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) {
        return nullptr;
    }
    const HGLRC handle = reinterpret_cast<HGLRC>(nextRenderingContext);
    nextRenderingContext += 0x10;
    renderingContexts[handle] = RenderingContext{context, config};
    return handle;
}

BOOL makeCurrent(HDC deviceContext, HGLRC context) {
    if (context == nullptr) {
        return releaseCurrentContext() ? TRUE : FALSE;
    }
    WindowRecord* window = windowOfDeviceContext(deviceContext);
    const auto entry = renderingContexts.find(context);
    if (window == nullptr || entry == renderingContexts.end() || window->pixelFormat == 0 ||
        windowConfigs[window->handle] != entry->second.config || !makeWindowSurface(*window, entry->second.config)) {
        return FALSE;
    }
    const EGLSurface surface = static_cast<EGLSurface>(window->eglSurface);
    if (!eglMakeCurrent(eglDisplay, surface, surface, entry->second.context)) {
        return FALSE;
    }
    // The swap never waits for the compositor: a hidden window would hold the run.
    eglSwapInterval(eglDisplay, 0);
    currentContext = context;
    return TRUE;
}

BOOL deleteContext(HGLRC context) {
    const auto entry = renderingContexts.find(context);
    if (entry == renderingContexts.end()) {
        return FALSE;
    }
    // A current context is released first, as on the original platform.
    if (currentContext == context && !releaseCurrentContext()) {
        return FALSE;
    }
    const bool destroyed = eglDestroyContext(eglDisplay, entry->second.context) == EGL_TRUE;
    renderingContexts.erase(entry);
    return destroyed ? TRUE : FALSE;
}

}  // namespace wayland
