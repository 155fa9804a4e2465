#include "app/frame_loop.h"

#include "app/pointer.h"
#include "platform/presentation.h"
#include "platform/win32.h"
#include "platform/window.h"
#include "raster/frame_buffer.h"
#include "raster/text.h"
#include "scene/scene_draw.h"
#include "scene/vertex_table.h"

int32_t stopRequested = 0;

// The one message record the pump fills; the loop never looks inside it.
static MSG pendingMessage;

int keyHeld(int virtualKey) {
    // Only the "down now" bit counts; the "pressed since the last call" bit is ignored.
    return (static_cast<uint16_t>(GetAsyncKeyState(virtualKey)) & 0x8000u) != 0 ? 1 : 0;
}

static void startUp() {
    allocateBuffers();
    initCubeCorners();
    fillStarClouds();
    viewAngles.columnAngle = 0.0f;
    viewAngles.rowAngle = 0.0f;
    viewAngles.spinAngle = 0.0f;
    centerColumn = 160;
    centerRow = 120;
    screenWidth = GetSystemMetrics(SM_CXSCREEN);
    screenHeight = GetSystemMetrics(SM_CYSCREEN);
    openScaledWindow(3);
    ShowCursor(FALSE);
}

static void pumpOneMessage() {
    // At most one message a pass, never waiting; a quit message is dispatched like any other.
    if (PeekMessageA(&pendingMessage, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&pendingMessage);
        DispatchMessageA(&pendingMessage);
    }
}

static void testExitKeys() {
    if (keyHeld(VK_LBUTTON) || keyHeld(VK_RBUTTON)) {
        stopRequested = 1;
    }
    if (keyHeld(VK_ESCAPE)) {
        stopRequested = 1;
    }
}

static void runPass() {
    readPointer();
    clearFrame();
    updateViewAngles();
    transformScene();
    drawScene();
    drawHud();
    pumpOneMessage();
    testExitKeys();
    // The pass that sets the stop flag still presents and still acts on the window keys.
    presentFrame();
    handleWindowKeys();
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    startUp();
    while (stopRequested == 0) {
        runPass();
    }
    closeGlWindow();
    releaseBuffers();
    return 0;
}
