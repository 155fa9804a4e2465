// Device contexts, pixel formats and rendering contexts: over EGL on wl_egl_window, or answered in
// memory and presented through wl_shm.
//
// The pixel formats are the layer's two (platform/common/pixel_formats.h); SetPixelFormat picks
// the EGL config that draws desktop OpenGL to windows with what the descriptor asks (the program
// uses glDrawPixels and glPixelZoom, so the context is a compatibility one). A window's EGL
// surface is made when a context is first made current on it, and draws without a swap interval:
// eglSwapBuffers never waits for the compositor, the frame callbacks pace it (presentation.cpp).
//
// The presenter is chosen once per rendering context: where EGL's GL is Mesa's software
// rasterizer (or TARNIVE_PRESENT=pixels), the program's GL is the software table's, drawn into a
// target of the window's device size and copied into wl_shm buffers (shm_presenter.cpp); with
// TARNIVE_PRESENT=pixels EGL is not reached at all. Either way the frames are drawn at the
// surface's device scale (surface_scale.cpp): the EGL window at device size with the driver table's
// viewport and zoom scaled, or the software target at device size with its zoom scaled.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <malloc.h>
#include <wayland-egl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "platform/common/driver_gl.h"
#include "platform/common/pixel_formats.h"
#include "platform/common/software_gl_calls.h"
#include "platform/wayland/device_scale.h"
#include "platform/wayland/wayland_layer.h"

namespace wayland {

namespace {

struct RenderingContext {
    EGLContext context;  // EGL_NO_CONTEXT for a software one
    EGLConfig config;
    bool software;       // its GL is the software table's, presented through wl_shm
    software_gl::Context gl;
};

// How a window's frames are drawn now.
struct WindowDrawing {
    bool software;               // by the software table into `target`; else by EGL
    float scale;                 // the device scale they are drawn at
    software_gl::Target target;  // the software frame, in device pixels
};

using driver_gl::Presenter;

EGLDisplay eglDisplay = EGL_NO_DISPLAY;
bool eglTried = false;
std::map<HDC, HWND> deviceContexts;
std::map<HWND, EGLConfig> windowConfigs;
std::map<HGLRC, RenderingContext> renderingContexts;
std::map<HWND, WindowDrawing> drawings;
HGLRC currentContext = nullptr;
HWND currentWindow = nullptr;  // the window the current context draws into
int softwareRenderer = -1;     // whether EGL's GL draws in software: unknown until a context tells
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
    const bool software = renderingContexts[currentContext].software;
    currentContext = nullptr;
    currentWindow = nullptr;
    software_gl_calls::unbind();
    return software || eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
}

// Mesa's software rasterizers: llvmpipe, softpipe, swrast. Asked once, of the first context,
// current without a surface; where that cannot be done the driver's GL is kept.
bool drawsInSoftware(EGLContext context) {
    if (softwareRenderer >= 0) {
        return softwareRenderer == 1;
    }
    const EGLContext previous = eglGetCurrentContext();
    const EGLSurface draw = eglGetCurrentSurface(EGL_DRAW);
    const EGLSurface read = eglGetCurrentSurface(EGL_READ);
    if (!eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        return false;
    }
    const char* name = driver_gl::renderer();
    softwareRenderer = driver_gl::softwareRasterizer(name) ? 1 : 0;
    eglMakeCurrent(eglDisplay, draw, read, previous);
    return softwareRenderer == 1;
}

int windowWidth(const WindowRecord& window) {
    const int width = static_cast<int>(window.rect.right - window.rect.left);
    return width > 0 ? width : 1;
}

int windowHeight(const WindowRecord& window) {
    const int height = static_cast<int>(window.rect.bottom - window.rect.top);
    return height > 0 ? height : 1;
}

int deviceWidth(const WindowRecord& window, float scale) { return device_scale::deviceSize(windowWidth(window), scale); }

int deviceHeight(const WindowRecord& window, float scale) {
    return device_scale::deviceSize(windowHeight(window), scale);
}

bool makeWindowSurface(WindowRecord& window, EGLConfig config, float scale) {
    if (window.eglSurface != nullptr) {
        return true;
    }
    if (window.eglWindow == nullptr) {
        window.eglWindow = wl_egl_window_create(window.surface, deviceWidth(window, scale), deviceHeight(window, scale));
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

// The window's buffers at its drawing's scale: the EGL window's size, the software target's.
void sizeBuffers(WindowRecord& window, WindowDrawing& drawing) {
    if (window.eglWindow != nullptr) {
        wl_egl_window_resize(window.eglWindow, deviceWidth(window, drawing.scale), deviceHeight(window, drawing.scale),
                             0, 0);
    }
    if (drawing.software) {
        software_gl::sizeTarget(drawing.target, deviceWidth(window, drawing.scale), deviceHeight(window, drawing.scale));
    }
}

// The current context's table follows the scale of the window it draws into.
void scaleCurrentTable(const WindowRecord& window, const WindowDrawing& drawing) {
    if (currentContext == nullptr || currentWindow != window.handle) {
        return;
    }
    if (drawing.software) {
        software_gl_calls::setDeviceScale(drawing.scale);
    } else {
        driver_gl::setDeviceScale(drawing.scale);
    }
}

BOOL makeSoftwareCurrent(WindowRecord& window, HGLRC handle, RenderingContext& context) {
    if (currentContext != nullptr && !renderingContexts[currentContext].software &&
        !eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT)) {
        return FALSE;
    }
    WindowDrawing& drawing = drawings[window.handle];
    if (!drawing.software || drawing.target.width == 0) {
        drawing.software = true;
        drawing.scale = surfaceDeviceScale(window);
        sizeBuffers(window, drawing);
    }
    currentContext = handle;
    currentWindow = window.handle;
    software_gl_calls::bind(&context.gl, &drawing.target, drawing.scale);
    return TRUE;
}

BOOL makeEglCurrent(WindowRecord& window, HGLRC handle, const RenderingContext& context) {
    WindowDrawing& drawing = drawings[window.handle];
    if (window.eglSurface == nullptr) {
        drawing.scale = surfaceDeviceScale(window);
    }
    if (windowConfigs[window.handle] != context.config || !makeWindowSurface(window, context.config, drawing.scale)) {
        return FALSE;
    }
    const EGLSurface surface = static_cast<EGLSurface>(window.eglSurface);
    if (!eglMakeCurrent(eglDisplay, surface, surface, context.context)) {
        return FALSE;
    }
    // The swap never waits for the compositor: a hidden window would hold the run.
    eglSwapInterval(eglDisplay, 0);
    software_gl_calls::unbind();
    drawing.software = false;
    currentContext = handle;
    currentWindow = window.handle;
    driver_gl::setDeviceScale(drawing.scale);
    return TRUE;
}

}  // namespace

WindowRecord* windowOfDeviceContext(HDC deviceContext) {
    const auto entry = deviceContexts.find(deviceContext);
    return entry == deviceContexts.end() ? nullptr : findWindow(entry->second);
}

const software_gl::Target* pixelsToPresent(const WindowRecord& window) {
    const auto entry = drawings.find(window.handle);
    return entry != drawings.end() && entry->second.software ? &entry->second.target : nullptr;
}

float drawnScale(const WindowRecord& window) {
    const auto entry = drawings.find(window.handle);
    return entry != drawings.end() ? entry->second.scale : 1.0f;
}

void followDeviceScale(WindowRecord& window) {
    const auto entry = drawings.find(window.handle);
    if (entry == drawings.end()) {
        return;
    }
    const float scale = surfaceDeviceScale(window);
    if (scale == entry->second.scale) {
        return;
    }
    entry->second.scale = scale;
    sizeBuffers(window, entry->second);
    scaleCurrentTable(window, entry->second);
}

const GlCalls* glCalls() {
    if (currentContext != nullptr && renderingContexts[currentContext].software) {
        return software_gl_calls::calls();
    }
    // With no context current the driver's calls do nothing, as the software table's would.
    return driver_gl::scaledCalls();
}

void releaseWindowGl(WindowRecord& window) {
    forgetFrameCallback(window);
    if (currentWindow == window.handle && currentContext != nullptr && renderingContexts[currentContext].software) {
        // The context stays current without a target: drawing with it has no effect.
        software_gl_calls::bind(&renderingContexts[currentContext].gl, nullptr, 1.0f);
    }
    if (currentWindow == window.handle) {
        currentWindow = nullptr;
    }
    releaseShmBuffers(window);
    drawings.erase(window.handle);
    forgetSurfaceScale(window);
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
    const auto entry = drawings.find(window.handle);
    if (entry != drawings.end()) {
        sizeBuffers(window, entry->second);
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
        releaseCurrentContext();
        for (auto& entry : windowRecords()) {
            releaseWindowGl(entry.second);
        }
        renderingContexts.clear();
        eglTried = false;
        return;
    }
    releaseCurrentContext();
    for (auto& entry : windowRecords()) {
        releaseWindowGl(entry.second);
    }
    for (auto& entry : renderingContexts) {
        if (!entry.second.software) {
            eglDestroyContext(eglDisplay, entry.second.context);
        }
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
        watchSurfaceScale(*record);
    }
    return record->deviceContext;
}

int releaseDC(HWND window, HDC deviceContext) {
    const auto entry = deviceContexts.find(deviceContext);
    return (entry != deviceContexts.end() && entry->second == window) ? 1 : 0;
}

int choosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* descriptor) {
    if (windowOfDeviceContext(deviceContext) == nullptr) {
        return 0;
    }
    if (driver_gl::presenterAsked() == Presenter::pixels) {
        return pixel_formats::choose(descriptor);
    }
    if (!reachEgl()) {
        return 0;
    }
    EGLConfig config = nullptr;
    return chooseConfig(descriptor, &config) ? pixel_formats::choose(descriptor) : 0;
}

BOOL setPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR* descriptor) {
    WindowRecord* window = windowOfDeviceContext(deviceContext);
    if (window == nullptr || window->pixelFormat != 0 || format < 1 || format > pixel_formats::count) {
        return FALSE;
    }
    if (driver_gl::presenterAsked() == Presenter::pixels) {
        window->pixelFormat = format;
        return TRUE;
    }
    if (!reachEgl()) {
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
    RenderingContext made = {EGL_NO_CONTEXT, nullptr, true, software_gl::initialContext()};
    const Presenter how = driver_gl::presenterAsked();
    if (how != Presenter::pixels) {
        keepFreedMemoryInTheHeap();
        made.config = windowConfigs[window->handle];
        // No version asked: a compatibility context, which has the fixed-function pipeline.
        made.context = eglCreateContext(eglDisplay, made.config, EGL_NO_CONTEXT, nullptr);
        if (made.context == EGL_NO_CONTEXT) {
            return nullptr;
        }
        made.software = how == Presenter::automatic && drawsInSoftware(made.context);
        if (made.software) {
            // The same pixels drawn in memory cost less than through the rasterizer and its copy.
            eglDestroyContext(eglDisplay, made.context);
            made.context = EGL_NO_CONTEXT;
        }
    }
    const HGLRC handle = reinterpret_cast<HGLRC>(nextRenderingContext);
    nextRenderingContext += 0x10;
    renderingContexts[handle] = made;
    return handle;
}

BOOL makeCurrent(HDC deviceContext, HGLRC context) {
    if (context == nullptr) {
        return releaseCurrentContext() ? TRUE : FALSE;
    }
    WindowRecord* window = windowOfDeviceContext(deviceContext);
    const auto entry = renderingContexts.find(context);
    if (window == nullptr || entry == renderingContexts.end() || window->pixelFormat == 0) {
        return FALSE;
    }
    return entry->second.software ? makeSoftwareCurrent(*window, context, entry->second)
                                  : makeEglCurrent(*window, context, entry->second);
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
    const bool destroyed = entry->second.software || eglDestroyContext(eglDisplay, entry->second.context) == EGL_TRUE;
    renderingContexts.erase(entry);
    return destroyed ? TRUE : FALSE;
}

}  // namespace wayland
