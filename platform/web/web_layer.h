// What the files of the page backend share among themselves; the program sees only win32.h. The
// window is the page's canvas, the screen the browser's viewport; page.h is the page's side.
#pragma once

#include <vector>

#include "platform/common/class_table.h"
#include "platform/common/fault_injection.h"
#include "platform/win32.h"

namespace web {

using fault_injection::Operation;

inline bool enter(Operation operation) {
    int call = 0;
    return fault_injection::countCall(operation, &call);
}
// Counts the call; true when it is scripted to fail (the page address's fail=OP[@K]).

// ---- window.cpp: the windows behind the handles; handle n is canvas n, never reused
struct WindowRecord {
    bool alive;
    const class_table::WindowClass* windowClass;
    RECT rect;  // outer rectangle = client area, in viewport pixels: canvases have no frame
    bool visible;
    int pixelFormat;  // 0: none set yet
    bool deviceContextHeld;
    bool keepsScreenAwake;     // its procedure refused the screen saver
    bool defaultedScreenSave;  // DefWindowProcA saw SC_SCREENSAVE / SC_MONITORPOWER for it
};
inline HWND windowHandleOf(int number) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(number)); }
inline int windowNumberOf(HWND window) { return static_cast<int>(reinterpret_cast<uintptr_t>(window)); }
WindowRecord* liveWindow(HWND window);
// The record of a live window, or null.
bool classHasWindows(const class_table::WindowClass* windowClass);
LRESULT sendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the window's class procedure at once.

// ---- gl_context.cpp: device and rendering contexts
WindowRecord* windowOfDeviceContext(HDC deviceContext, int* number);
// The live window a device context belongs to, or null.
struct GlState {
    float clearColor[4];
    double clearDepth;
    bool depthTest;
    unsigned depthFunc;
    float zoomX;
    float zoomY;
};
GlState* currentGlState();
// The state of the current context, or null: GL calls without one do nothing.
int currentCanvas();
// The live window the current context draws into, or 0.

// ---- screen_saver.cpp: the Screen Wake Lock while a refusing window lives
void askScreenSaver(HWND window);
void releaseScreenSaver(WindowRecord& window);
void noteDefaultSystemCommand(HWND window, WPARAM command);

}  // namespace web
