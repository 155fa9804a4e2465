// Device contexts, pixel formats and rendering contexts over GLX 1.3.
//
// A pixel format is an index (from 1) into the layer's list of the screen's GLX frame-buffer
// configs that draw to windows in RGBA. X fixes a window's visual when it is created, so
// SetPixelFormat re-creates the still unmapped X window with the config's visual.
//
// The presenter is chosen once per rendering context, when it is made: where the GLX context's GL
// is Mesa's software rasterizer (or TARNIVE_PRESENT=pixels), the program's GL is the software
// table's, drawn into a target of the window's size and put on the window as plain pixels
// (shm_presenter.cpp); TARNIVE_PRESENT=gl always keeps the driver's. The GLX context is made and
// made current all the same, so that every call fails where and as it did.
#include <GL/glx.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "platform/common/driver_gl.h"
#include "platform/common/software_gl_calls.h"
#include "platform/x11/pixel_presentation.h"
#include "platform/x11/swap_pacing.h"
#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

// Mesa's software rasterizer frees and takes again a few hundred kilobytes in every glDrawPixels.
// With glibc's adaptive thresholds the freed top of the heap goes back to the system and is
// faulted in again on the next frame (some twenty page faults, about 0.07 ms a frame) for as long
// as the process's first context lives. Fixed thresholds keep that memory in the heap for reuse.
void keepFreedMemoryInTheHeap() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

struct PixelFormat {
    GLXFBConfig config;
    Visual* visual;
    int visualDepth;
    int visualClass;
    bool doubleBuffer;
    bool slow;
    int colourBits;
    int alphaBits;
    int depthBits;
    int stencilBits;
    int accumBits;
    int samples;
};

struct RenderingContext {
    GLXContext context;
    int pixelFormat;
    bool software;  // its GL is the software table's, presented as plain pixels
    software_gl::Context gl;
};

// A window's frame drawn in memory, while a software context draws into it.
struct WindowDrawing {
    bool software;
    software_gl::Target target;
};

using driver_gl::Presenter;

std::vector<PixelFormat> pixelFormats;
bool pixelFormatsRead = false;
std::map<HDC, HWND> deviceContexts;
std::map<HGLRC, RenderingContext> renderingContexts;
std::map<HWND, WindowDrawing> drawings;
HGLRC currentContext = nullptr;
HWND currentWindow = nullptr;  // the window the current context draws into
int softwareRenderer = -1;     // whether GLX's GL draws in software: unknown until a context tells
uintptr_t nextDeviceContext = 0x20000;
uintptr_t nextRenderingContext = 0x30000;

int configAttribute(GLXFBConfig config, int attribute) {
    int value = 0;
    glXGetFBConfigAttrib(display, config, attribute, &value);
    return value;
}

bool drawsRgbaToWindows(GLXFBConfig config) {
    return (configAttribute(config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) &&
           (configAttribute(config, GLX_RENDER_TYPE) & GLX_RGBA_BIT) && configAttribute(config, GLX_X_RENDERABLE) &&
           configAttribute(config, GLX_VISUAL_ID) != 0 && !configAttribute(config, GLX_STEREO);
}

void addPixelFormat(GLXFBConfig config) {
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
    if (visual == nullptr) {
        return;
    }
    if (visual->c_class == TrueColor || visual->c_class == DirectColor) {
        pixelFormats.push_back(PixelFormat{
            config, visual->visual, visual->depth, visual->c_class, configAttribute(config, GLX_DOUBLEBUFFER) != 0,
            configAttribute(config, GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG,
            configAttribute(config, GLX_RED_SIZE) + configAttribute(config, GLX_GREEN_SIZE) +
                configAttribute(config, GLX_BLUE_SIZE),
            configAttribute(config, GLX_ALPHA_SIZE), configAttribute(config, GLX_DEPTH_SIZE),
            configAttribute(config, GLX_STENCIL_SIZE),
            configAttribute(config, GLX_ACCUM_RED_SIZE) + configAttribute(config, GLX_ACCUM_GREEN_SIZE) +
                configAttribute(config, GLX_ACCUM_BLUE_SIZE) + configAttribute(config, GLX_ACCUM_ALPHA_SIZE),
            configAttribute(config, GLX_SAMPLES)});
    }
    XFree(visual);
}

// Read once a connection: the list (and so every index) stays the same for the whole run.
void readPixelFormats() {
    if (pixelFormatsRead) {
        return;
    }
    pixelFormatsRead = true;
    // GLX starts its renderer here: the software rasterizer's threads are chosen before.
    chooseSoftwareRasterThreads();
    int errorBase = 0;
    int eventBase = 0;
    if (!glXQueryExtension(display, &errorBase, &eventBase)) {
        return;
    }
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(display, DefaultScreen(display), &count);
    for (int index = 0; index < count; ++index) {
        if (drawsRgbaToWindows(configs[index])) {
            addPixelFormat(configs[index]);
        }
    }
    if (configs != nullptr) {
        XFree(configs);
    }
}

int shortfall(int granted, int asked) { return granted < asked ? asked - granted : 0; }
int excess(int granted, int asked) { return granted > asked ? granted - asked : 0; }

// Lower is closer. The screen's own depth in TrueColor comes first (32-bit ARGB visuals would
// composite the window's alpha), then the most colour, then the least of what was not asked for.
std::tuple<int, int, int, int, int, int, int, int, int, int> distance(const PixelFormat& format,
                                                                    const PIXELFORMATDESCRIPTOR& asked) {
    const bool doubleAsked = (asked.dwFlags & PFD_DOUBLEBUFFER) != 0;
    return std::make_tuple(format.slow ? 1 : 0, format.visualDepth != DefaultDepth(display, DefaultScreen(display)),
                           format.visualClass != TrueColor, format.doubleBuffer != doubleAsked,
                           shortfall(format.colourBits, asked.cColorBits), -format.colourBits,
                           excess(format.alphaBits, asked.cAlphaBits) + shortfall(format.alphaBits, asked.cAlphaBits),
                           format.depthBits - asked.cDepthBits,
                           excess(format.stencilBits, asked.cStencilBits) + excess(format.accumBits, asked.cAccumBits),
                           format.samples);
}

bool acceptable(const PixelFormat& format, const PIXELFORMATDESCRIPTOR& asked) {
    const bool doubleAsked = (asked.dwFlags & PFD_DOUBLEBUFFER) != 0;
    return (format.doubleBuffer || !doubleAsked) && format.depthBits >= asked.cDepthBits &&
           format.stencilBits >= asked.cStencilBits;
}

bool releaseCurrentContext() {
    if (currentContext == nullptr) {
        return true;
    }
    const unsigned long firstSerial = beginErrorTrap();
    const bool released = glXMakeContextCurrent(display, None, None, nullptr);
    currentContext = nullptr;
    currentWindow = nullptr;
    software_gl_calls::unbind();
    return endErrorTrap(firstSerial) && released;
}


// Mesa's software rasterizers: llvmpipe, softpipe, swrast. Asked once a connection, of its first
// context made current on its window for the question; where that cannot be done the driver's GL
// is kept. Whatever was current before is current again afterwards.
bool drawsInSoftware(const WindowRecord& window, GLXContext context) {
    if (softwareRenderer >= 0) {
        return softwareRenderer == 1;
    }
    const GLXContext previous = glXGetCurrentContext();
    const GLXDrawable draw = glXGetCurrentDrawable();
    const GLXDrawable read = glXGetCurrentReadDrawable();
    const unsigned long firstSerial = beginErrorTrap();
    if (glXMakeContextCurrent(display, window.xWindow, window.xWindow, context)) {
        const char* name = driver_gl::renderer();
        softwareRenderer = driver_gl::softwareRasterizer(name) ? 1 : 0;
        glXMakeContextCurrent(display, previous != nullptr ? draw : None, previous != nullptr ? read : None, previous);
    }
    endErrorTrap(firstSerial);
    return softwareRenderer == 1;
}

// The frame in memory has the window's size, as GLX's buffers follow the X window's; a new size
// starts black, at a uniform depth of 1.
void followWindowSize(WindowDrawing& drawing, const WindowRecord& window) {
    const int width = clientWidth(window.rect);
    const int height = clientHeight(window.rect);
    if (drawing.target.width != width || drawing.target.height != height) {
        software_gl::sizeTarget(drawing.target, width, height);
    }
}

void bindCurrent(const WindowRecord& window, RenderingContext& context) {
    WindowDrawing& drawing = drawings[window.handle];
    drawing.software = context.software;
    if (context.software) {
        followWindowSize(drawing, window);
        software_gl_calls::bind(&context.gl, &drawing.target, 1.0f);
    } else {
        software_gl_calls::unbind();
    }
}

}  // namespace

WindowRecord* windowOfDeviceContext(HDC deviceContext) {
    const auto entry = deviceContexts.find(deviceContext);
    return entry == deviceContexts.end() ? nullptr : findWindow(entry->second);
}

const GlCalls* glCalls() {
    if (currentContext == nullptr || !renderingContexts[currentContext].software) {
        // With no context current the driver's calls do nothing, as the software table's would.
        return driver_gl::calls();
    }
    const WindowRecord* window = findWindow(currentWindow);
    if (window != nullptr) {
        followWindowSize(drawings[currentWindow], *window);
    }
    return software_gl_calls::calls();
}

const software_gl::Target* pixelsToPresent(const WindowRecord& window) {
    const auto entry = drawings.find(window.handle);
    return entry != drawings.end() && entry->second.software ? &entry->second.target : nullptr;
}

int visualDepth(const WindowRecord& window) {
    return window.pixelFormat >= 1 && window.pixelFormat <= static_cast<int>(pixelFormats.size())
               ? pixelFormats[window.pixelFormat - 1].visualDepth
               : 0;
}

void forgetPixelFormats() {
    releaseAllPixelImages();
    drawings.clear();
    if (currentContext != nullptr && renderingContexts[currentContext].software) {
        software_gl_calls::bind(&renderingContexts[currentContext].gl, nullptr, 1.0f);
    }
    currentWindow = nullptr;
    softwareRenderer = -1;
    pixelFormats.clear();
    pixelFormatsRead = false;
}

void releaseWindowGl(WindowRecord& window) {
    forgetPacedWindow(window.xWindow);
    if (currentWindow == window.handle) {
        if (currentContext != nullptr && renderingContexts[currentContext].software) {
            // The context stays current without a target: drawing with it has no effect.
            software_gl_calls::bind(&renderingContexts[currentContext].gl, nullptr, 1.0f);
        }
        currentWindow = nullptr;
    }
    releasePixelImages(window.handle);
    drawings.erase(window.handle);
    if (window.deviceContext != nullptr) {
        deviceContexts.erase(window.deviceContext);
        window.deviceContext = nullptr;
    }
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
    if (windowOfDeviceContext(deviceContext) == nullptr || descriptor == nullptr ||
        descriptor->iPixelType != PFD_TYPE_RGBA) {
        return 0;
    }
    readPixelFormats();
    int best = 0;
    for (size_t index = 0; index < pixelFormats.size(); ++index) {
        const PixelFormat& format = pixelFormats[index];
        if (acceptable(format, *descriptor) &&
            (best == 0 || distance(format, *descriptor) < distance(pixelFormats[best - 1], *descriptor))) {
            best = static_cast<int>(index) + 1;
        }
    }
    return best;
}

BOOL setPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR*) {
    WindowRecord* window = windowOfDeviceContext(deviceContext);
    readPixelFormats();
    if (window == nullptr || window->pixelFormat != 0 || format < 1 ||
        format > static_cast<int>(pixelFormats.size())) {
        return FALSE;
    }
    const PixelFormat& chosen = pixelFormats[format - 1];
    if (chosen.visual != window->visual && !recreateXWindow(*window, chosen.visual, chosen.visualDepth)) {
        return FALSE;
    }
    window->pixelFormat = format;
    return TRUE;
}

HGLRC createContext(HDC deviceContext) {
    const WindowRecord* window = windowOfDeviceContext(deviceContext);
    if (window == nullptr || window->pixelFormat == 0) {
        return nullptr;
    }
    keepFreedMemoryInTheHeap();
    const unsigned long firstSerial = beginErrorTrap();
    const GLXContext context = glXCreateNewContext(display, pixelFormats[window->pixelFormat - 1].config,
                                                   GLX_RGBA_TYPE, nullptr, True);
    if (!endErrorTrap(firstSerial) || context == nullptr) {
        if (context != nullptr) {
            glXDestroyContext(display, context);
        }
        return nullptr;
    }
    const Presenter how = driver_gl::presenterAsked();
    const bool software =
        how == Presenter::pixels || (how == Presenter::automatic && drawsInSoftware(*window, context));
    const HGLRC handle = reinterpret_cast<HGLRC>(nextRenderingContext);
    nextRenderingContext += 0x10;
    renderingContexts[handle] = RenderingContext{context, window->pixelFormat, software, software_gl::initialContext()};
    return handle;
}

BOOL makeCurrent(HDC deviceContext, HGLRC context) {
    if (context == nullptr) {
        return releaseCurrentContext() ? TRUE : FALSE;
    }
    const WindowRecord* window = windowOfDeviceContext(deviceContext);
    const auto entry = renderingContexts.find(context);
    if (window == nullptr || entry == renderingContexts.end() || entry->second.pixelFormat != window->pixelFormat) {
        return FALSE;
    }
    const unsigned long firstSerial = beginErrorTrap();
    const bool made = glXMakeContextCurrent(display, window->xWindow, window->xWindow, entry->second.context);
    if (!endErrorTrap(firstSerial) || !made) {
        return FALSE;
    }
    currentContext = context;
    currentWindow = window->handle;
    bindCurrent(*window, entry->second);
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
    const unsigned long firstSerial = beginErrorTrap();
    glXDestroyContext(display, entry->second.context);
    renderingContexts.erase(entry);
    return endErrorTrap(firstSerial) ? TRUE : FALSE;
}

}  // namespace x11
