// Device contexts, pixel formats, rendering contexts and the buffer swap of the simulated desktop.
#include <algorithm>
#include <cstring>

#include "platform/common/handle_table.h"
#include "platform/common/pixel_formats.h"
#include "platform/sim/sim_state.h"

using namespace sim;

// Hands out device and rendering context handles, enforces the rules between them, and keeps the
// last swapped image and the last pixel transfer for a harness to read. A handle is a base plus a
// number, so window 3 has device context 0x100003 and the first rendering context is 0x200001.
// createContext needs the window's pixel format set, and makeCurrent needs window and context to
// share that format. The current context and its drawable are kept in the desktop as numbers,
// which currentGl and currentTarget turn back into records.
static const uintptr_t deviceContextBase = 0x100000;
static const uintptr_t renderingContextBase = 0x200000;

// Window number of the last swap, 0 before any swap, or -1 once that window is destroyed and its
// image sits in stashedImage.
static int lastShownWindow = 0;
static std::vector<unsigned char> stashedImage;  // the shown image of a window since destroyed
static int stashedWidth = 0;
static int stashedHeight = 0;
static std::vector<unsigned char> shownTopFirst;
static unsigned char lastTransferBytes[320 * 240 * 3];
static int lastTransferSize = -1;

// Contexts themselves belong to the desktop and are not touched here. The transfer bytes stay in
// place, since a size of -1 already makes lastTransfer answer null.
void sim::resetGlContexts() {
    lastShownWindow = 0;
    stashedImage = std::vector<unsigned char>();
    stashedWidth = 0;
    stashedHeight = 0;
    shownTopFirst = std::vector<unsigned char>();
    lastTransferSize = -1;
}

HDC sim::deviceContextOf(int windowNumber) {
    return reinterpret_cast<HDC>(deviceContextBase + static_cast<uintptr_t>(windowNumber));
}

// For a value outside the two bases, number is left unwritten; for one in range it is written even
// when the window is no longer live, so callers test the returned record first.
WindowRecord* sim::windowOfDeviceContext(HDC deviceContext, int* number) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(deviceContext);
    if (value <= deviceContextBase || value >= renderingContextBase) {
        return nullptr;
    }
    const int windowNumber = static_cast<int>(value - deviceContextBase);
    WindowRecord* window = liveWindow(windowHandleOf(windowNumber));
    if (number != nullptr) {
        *number = windowNumber;
    }
    return window;
}

static GlContext* contextOf(HGLRC context) { return handle_table::live(desktop().contexts, context, renderingContextBase); }

GlContext* sim::currentGl() {
    const int number = desktop().currentContext;
    // No check of alive is needed because deleteContext releases a current context before marking
    // it dead. The pointer can go stale when createContext grows the list.
    return number == 0 ? nullptr : &desktop().contexts[static_cast<size_t>(number - 1)];
}

WindowRecord* sim::currentTarget() {
    if (currentGl() == nullptr) {
        return nullptr;
    }
    // Null also when a context is current but its window was destroyed, as destroyWindow sets the
    // drawable to 0.
    return liveWindow(windowHandleOf(desktop().currentDrawable));
}

GlState sim::lookOf(const GlContext& record) {
    const software_gl::Context& context = record.gl;
    GlState look = {};
    std::copy(context.drawing.clearColor, context.drawing.clearColor + 4, look.clearColor);
    look.clearDepth = context.drawing.clearDepth;
    look.depthTest = context.drawing.depthTest;
    look.texture2d = context.texture2d;
    look.light1 = context.light1;
    look.lighting = context.lighting;
    look.blend = context.blend;
    look.depthFunc = context.drawing.depthFunc;
    look.shadeModel = context.shadeModel;
    look.zoomX = context.drawing.zoomX;
    look.zoomY = context.drawing.zoomY;
    look.zoomCalls = context.zoomCalls;
    std::copy(context.viewport, context.viewport + 4, look.viewport);
    std::copy(context.perspective, context.perspective + 4, look.perspective);
    look.perspectiveCalls = context.perspectiveCalls;
    return look;
}

void sim::noteShown(int windowNumber) { lastShownWindow = windowNumber; }

void sim::keepShownImage(WindowRecord& window) {
    // Has to run while the window still counts as live, because the match goes through liveWindow.
    if (&window != liveWindow(windowHandleOf(lastShownWindow))) {
        return;
    }
    // Swapping avoids copying the pixels; the window gets the older stash, which destroyWindow
    // then discards.
    stashedImage.swap(window.frontBuffer);
    stashedWidth = window.back.width;
    stashedHeight = window.back.height;
    lastShownWindow = -1;
}

const unsigned char* sim::shownImage(int* width, int* height) {
    const unsigned char* bottomFirst = nullptr;
    if (WindowRecord* window = liveWindow(windowHandleOf(lastShownWindow))) {
        bottomFirst = window->frontBuffer.data();
        *width = window->back.width;
        *height = window->back.height;
    } else if (lastShownWindow == -1) {
        bottomFirst = stashedImage.data();
        *width = stashedWidth;
        *height = stashedHeight;
    }
    // When no swap has shown anything, width and height are left as the caller had them.
    if (bottomFirst == nullptr) {
        return nullptr;
    }
    // GL keeps row 0 at the bottom; a person reads the top row first.
    const size_t rowBytes = static_cast<size_t>(*width) * 3;
    // Row 0 of a 240-row result comes from source row 239. The buffer is reused, so a returned
    // pointer holds good until the next call or reset.
    shownTopFirst.resize(rowBytes * static_cast<size_t>(*height));
    for (int row = 0; row < *height; ++row) {
        std::memcpy(&shownTopFirst[static_cast<size_t>(row) * rowBytes],
                    bottomFirst + static_cast<size_t>(*height - 1 - row) * rowBytes, rowBytes);
    }
    return shownTopFirst.data();
}

const unsigned char* sim::lastTransfer(int* size) {
    *size = lastTransferSize;
    return lastTransferSize < 0 ? nullptr : lastTransferBytes;
}

void sim::notifyTransferStored(const unsigned char* bytes, int width, int height) {
    // At most 320 * 240 * 3 = 230400 bytes are kept: a 640x480 transfer of 921600 bytes is cut to
    // its first 230400, while the hook still gets the full dimensions.
    const int size = std::min(width * height * 3, static_cast<int>(sizeof lastTransferBytes));
    std::memcpy(lastTransferBytes, bytes, static_cast<size_t>(size));
    lastTransferSize = size;
    // Comes after the store, so a hook that calls lastTransfer sees this transfer.
    notifyTransfer(bytes, width, height);
}

HDC sim::getDC(HWND window) {
    WindowRecord* record = liveWindow(window);
    HDC deviceContext = nullptr;
    if (record != nullptr) {
        // A flag, not a count: after two getDC calls one releaseDC succeeds and the second answers
        // 0.
        record->deviceContextHeld = true;
        deviceContext = deviceContextOf(windowNumberOf(window));
    }
    line("GetDC(window %d) -> %p", windowNumberOf(window), static_cast<void*>(deviceContext));
    return deviceContext;
}

int sim::releaseDC(HWND window, HDC deviceContext) {
    int number = 0;
    WindowRecord* record = windowOfDeviceContext(deviceContext, &number);
    int result = 0;
    if (record != nullptr && number == windowNumberOf(window) && record->deviceContextHeld) {
        record->deviceContextHeld = false;
        result = 1;
    }
    line("ReleaseDC(window %d, %p) -> %d", windowNumberOf(window), static_cast<void*>(deviceContext), result);
    return result;
}

int sim::choosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* descriptor) {
    int format = 0;
    if (windowOfDeviceContext(deviceContext, nullptr) != nullptr) {
        format = pixel_formats::choose(descriptor);
    }
    line("ChoosePixelFormat(%p, flags 0x%x, colour %d, depth %d) -> %d", static_cast<void*>(deviceContext),
          descriptor != nullptr ? descriptor->dwFlags : 0u, descriptor != nullptr ? descriptor->cColorBits : 0,
          descriptor != nullptr ? descriptor->cDepthBits : 0, format);
    return format;
}

BOOL sim::setPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR* descriptor) {
    (void)descriptor;
    WindowRecord* window = windowOfDeviceContext(deviceContext, nullptr);
    // A window's format can be set once only.
    const bool ok = window != nullptr && format >= 1 && format <= pixel_formats::count && window->pixelFormat == 0;
    // Formats are numbered from 1, leaving 0 for none set, so asking again for the same format
    // fails too.
    if (ok) {
        window->pixelFormat = format;
    }
    line("SetPixelFormat(%p, %d) -> %d", static_cast<void*>(deviceContext), format, ok ? 1 : 0);
    return ok ? TRUE : FALSE;
}

HGLRC sim::createContext(HDC deviceContext) {
    WindowRecord* window = windowOfDeviceContext(deviceContext, nullptr);
    HGLRC context = nullptr;
    if (window != nullptr && window->pixelFormat != 0) {
        GlContext record = {};
        record.alive = true;
        // Copied here so that makeCurrent can refuse a window of another format.
        record.pixelFormat = window->pixelFormat;
        record.gl = software_gl::initialContext();
        desktop().contexts.push_back(record);
        // Taken after the push, so the number is the index plus one and an offset of 0 does not
        // occur.
        context = reinterpret_cast<HGLRC>(renderingContextBase + desktop().contexts.size());
    }
    line("wglCreateContext(%p) -> %p", static_cast<void*>(deviceContext), static_cast<void*>(context));
    return context;
}

static void releaseCurrent() {
    Desktop& state = desktop();
    if (GlContext* context = currentGl()) {
        state.lastState = lookOf(*context);
        state.haveLastState = true;
    }
    state.currentContext = 0;
    state.currentDrawable = 0;
}

BOOL sim::makeCurrent(HDC deviceContext, HGLRC context) {
    BOOL result = FALSE;
    // A null context releases whatever is current and succeeds, whatever the device context is.
    if (context == nullptr) {
        releaseCurrent();
        result = TRUE;
    } else {
        int number = 0;
        WindowRecord* window = windowOfDeviceContext(deviceContext, &number);
        GlContext* record = contextOf(context);
        // The window need not be the one the context was created for; the same format is enough.
        // On a mismatch the previous context stays current.
        if (window != nullptr && record != nullptr && window->pixelFormat == record->pixelFormat) {
            releaseCurrent();
            desktop().currentContext = static_cast<int>(reinterpret_cast<uintptr_t>(context) - renderingContextBase);
            desktop().currentDrawable = number;
            result = TRUE;
        }
    }
    line("wglMakeCurrent(%p, %p) -> %d", static_cast<void*>(deviceContext), static_cast<void*>(context), result);
    return result;
}

BOOL sim::deleteContext(HGLRC context) {
    GlContext* record = contextOf(context);
    BOOL result = FALSE;
    if (record != nullptr) {
        // A context still current is released first.
        if (record == currentGl()) {
            releaseCurrent();
        }
        // The record stays in the list, so later contexts get new numbers.
        record->alive = false;
        result = TRUE;
    }
    line("wglDeleteContext(%p) -> %d", static_cast<void*>(context), result);
    return result;
}

BOOL sim::presentNow(HDC deviceContext) {
    int number = 0;
    WindowRecord* window = windowOfDeviceContext(deviceContext, &number);
    const bool shows = window != nullptr && pixel_formats::doubleBuffered(window->pixelFormat);
    if (shows) {
        // The front buffer must already have the back buffer's size, which sizeBuffers ensures.
        // The back buffer keeps its contents after the swap.
        std::copy(window->back.colour.begin(), window->back.colour.end(), window->frontBuffer.begin());
        noteShown(number);
    }
    line("SwapBuffers(%p) -> %d", static_cast<void*>(deviceContext), shows ? 1 : 0);
    return shows ? TRUE : FALSE;
}
