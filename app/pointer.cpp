#include "app/pointer.h"

#include <climits>

#include "app/frame_loop.h"
#include "platform/window.h"

int32_t pointerColumn = 0;
int32_t pointerRow = 0;

// The lowest mapped value: 240 - value is then INT32_MAX, the most readPointer's row can hold.
static const int32_t lowestMapping = 240 - INT32_MAX;

// Truncates toward zero. A quotient with no int value (2^31 or more, which a pointer left of or
// below a small window gives) is clamped, and so is NaN (no window to measure), so that the
// conversion is defined and readPointer's 240 - row cannot overflow.
static int32_t truncateMapping(float quotient) {
    if (!(quotient == quotient)) {
        return 0;
    }
    if (quotient >= 2147483648.0f) {
        return INT32_MAX;
    }
    if (quotient <= -2147483648.0f) {
        return lowestMapping;
    }
    const int32_t value = static_cast<int32_t>(quotient);
    return value < lowestMapping ? lowestMapping : value;
}

// offset / extent * scale, in single precision, divide first; the offset arrives as an unsigned
// 32-bit difference, so a position before the start edge counts as the difference plus 2^32.
static int32_t mapOffset(uint32_t offset, int32_t extent, float scale) {
    const float offsetValue = static_cast<float>(static_cast<double>(offset));
    const float quotient = offsetValue / static_cast<float>(extent);
    return truncateMapping(quotient * scale);
}

// The pointer's screen position and the window's outer rectangle, both read afresh; without a
// window the rectangle stays empty.
static void measure(HWND window, POINT& pointer, RECT& rect) {
    pointer = POINT{0, 0};
    rect = RECT{0, 0, 0, 0};
    GetCursorPos(&pointer);
    GetWindowRect(window, &rect);
}

// The difference a - b of two screen coordinates, wrapped as an unsigned 32-bit integer.
static uint32_t wrappedDifference(LONG a, LONG b) { return static_cast<uint32_t>(a) - static_cast<uint32_t>(b); }

int32_t cursorColumn(HWND window) {
    POINT pointer;
    RECT rect;
    measure(window, pointer, rect);
    const int32_t width = static_cast<int32_t>(wrappedDifference(rect.right, rect.left));
    return mapOffset(wrappedDifference(pointer.x, rect.left), width, 320.0f);
}

int32_t cursorRow(HWND window) {
    POINT pointer;
    RECT rect;
    measure(window, pointer, rect);
    const int32_t height = static_cast<int32_t>(wrappedDifference(rect.bottom, rect.top));
    // Measured upward from the bottom edge.
    return mapOffset(wrappedDifference(rect.bottom, pointer.y), height, 240.0f);
}

void readPointer() {
    pointerColumn = cursorColumn(windowHandle);
    pointerRow = 240 - cursorRow(windowHandle);
}

static void rebuildForHeldScaleKeys() {
    // Each key on its own: several held rebuild several times, and the highest decides the scale.
    for (int scale = 1; scale <= 5; ++scale) {
        if (keyHeld(VK_F1 + scale - 1)) {
            closeGlWindow();
            openScaledWindow(scale);
        }
    }
}

static void moveToPointerIfHeld() {
    if (!keyHeld('M')) {
        return;
    }
    POINT pointer = {0, 0};
    GetCursorPos(&pointer);
    MoveWindow(windowHandle, pointer.x, pointer.y, 320 * DisplayScale, 240 * DisplayScale, TRUE);
    ShowCursor(TRUE);
}

void handleWindowKeys() {
    rebuildForHeldScaleKeys();
    moveToPointerIfHeld();
}
