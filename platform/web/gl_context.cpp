// Device contexts, pixel formats, rendering contexts and the buffer swap on the page. A rendering
// context is the GL state the program sets; it draws through the WebGL context of the canvas it is
// current on. The swap is the loop's one yield: the program waits there for the next animation frame.
#include "platform/common/pixel_formats.h"
#include "platform/web/page.h"
#include "platform/web/web_layer.h"

namespace web {

static const uintptr_t deviceContextBase = 0x100000;
static const uintptr_t renderingContextBase = 0x200000;

struct GlContext {
    bool alive;
    int pixelFormat;
    GlState state;
};
static std::vector<GlContext> contexts;  // handle renderingContextBase + n is index n - 1
static int currentContext = 0;
static int currentDrawable = 0;

static HDC deviceContextOf(int windowNumber) { return handle_table::handleOf<HDC>(deviceContextBase, windowNumber); }

// The live window a device context belongs to, or null; its number in *number.
static WindowRecord* windowOfDeviceContext(HDC deviceContext, int* number) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(deviceContext);
    if (value <= deviceContextBase || value >= renderingContextBase) {
        return nullptr;
    }
    const int windowNumber = static_cast<int>(value - deviceContextBase);
    if (number != nullptr) {
        *number = windowNumber;
    }
    return liveWindow(windowHandleOf(windowNumber));
}

static GlContext* contextOf(HGLRC context) { return handle_table::live(contexts, context, renderingContextBase); }

static GlContext* currentRecord() {
    return currentContext == 0 ? nullptr : &contexts[static_cast<size_t>(currentContext - 1)];
}

static void releaseCurrent() {
    currentContext = 0;
    currentDrawable = 0;
}

GlState* currentGlState() {
    GlContext* record = currentRecord();
    return record == nullptr ? nullptr : &record->state;
}

int currentCanvas() {
    return (currentContext != 0 && liveWindow(windowHandleOf(currentDrawable)) != nullptr) ? currentDrawable : 0;
}

static bool doubleBuffered(const WindowRecord& window) { return pixel_formats::doubleBuffered(window.pixelFormat); }

// A canvas gets its WebGL context once; a double-buffered one keeps each frame until the swap.
static bool attachCanvas(int number, const WindowRecord& window) {
    return tarnive_gl_attach(number, doubleBuffered(window) ? 1 : 0) != 0;
}

static GlState defaultGlState() {
    GlState state = {};
    state.clearDepth = 1.0;
    state.depthFunc = 0x0201;  // GL_LESS
    state.zoomX = 1.0f;
    state.zoomY = 1.0f;
    return state;
}

HDC getDC(HWND window) {
    WindowRecord* record = liveWindow(window);
    if (record == nullptr) {
        return nullptr;
    }
    record->deviceContextHeld = true;
    return deviceContextOf(windowNumberOf(window));
}

int releaseDC(HWND window, HDC deviceContext) {
    int number = 0;
    WindowRecord* record = windowOfDeviceContext(deviceContext, &number);
    if (record == nullptr || number != windowNumberOf(window) || !record->deviceContextHeld) {
        return 0;
    }
    record->deviceContextHeld = false;
    return 1;
}

int choosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* descriptor) {
    return windowOfDeviceContext(deviceContext, nullptr) == nullptr ? 0 : pixel_formats::choose(descriptor);
}

BOOL setPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR*) {
    WindowRecord* window = windowOfDeviceContext(deviceContext, nullptr);
    // A window's format can be set once only.
    if (window == nullptr || format < 1 || format > pixel_formats::count || window->pixelFormat != 0) {
        return FALSE;
    }
    window->pixelFormat = format;
    return TRUE;
}

HGLRC createContext(HDC deviceContext) {
    int number = 0;
    WindowRecord* window = windowOfDeviceContext(deviceContext, &number);
    // A browser without WebGL gives no context, as a desktop without GL would.
    if (window == nullptr || window->pixelFormat == 0 || !attachCanvas(number, *window)) {
        return nullptr;
    }
    const int context = handle_table::add(contexts, GlContext{true, window->pixelFormat, defaultGlState()});
    return handle_table::handleOf<HGLRC>(renderingContextBase, context);
}

BOOL makeCurrent(HDC deviceContext, HGLRC context) {
    if (context == nullptr) {
        releaseCurrent();
        return TRUE;
    }
    int number = 0;
    WindowRecord* window = windowOfDeviceContext(deviceContext, &number);
    GlContext* record = contextOf(context);
    // A context made current on another canvas of its format draws there.
    if (window == nullptr || record == nullptr || window->pixelFormat != record->pixelFormat ||
        !attachCanvas(number, *window)) {
        return FALSE;
    }
    currentContext = static_cast<int>(reinterpret_cast<uintptr_t>(context) - renderingContextBase);
    currentDrawable = number;
    return TRUE;
}

BOOL deleteContext(HGLRC context) {
    GlContext* record = contextOf(context);
    if (record == nullptr) {
        return FALSE;
    }
    // A context still current is released first.
    if (record == currentRecord()) {
        releaseCurrent();
    }
    record->alive = false;
    return TRUE;
}

// The back buffer goes to the canvas, which the page shows once the program yields; a failed swap
// leaves the canvas showing the frame before.
BOOL presentNow(HDC deviceContext) {
    int number = 0;
    WindowRecord* window = windowOfDeviceContext(deviceContext, &number);
    if (window == nullptr || !doubleBuffered(*window)) {
        return FALSE;
    }
    tarnive_gl_present(number);
    return TRUE;
}

// Every swap waits for the next frame, window or not, failed or not, so that a run without a
// window, or whose swaps are made to fail, still leaves the page alive.
void waitForFrame(int, void*) { tarnive_wait_for_frame(); }

}  // namespace web
