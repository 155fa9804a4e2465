// What the files of the page backend share among themselves. The window is the page's canvas, the
// screen the browser's viewport; page.h is the page's side. The platform's functions themselves
// are the face's (platform/common/face_*.cpp): these files only answer them, through webBackend.
#pragma once

#include <vector>

#include "platform/backend.h"
#include "platform/common/class_table.h"
#include "platform/common/handle_table.h"
#include "platform/win32.h"

extern const PlatformBackend webBackend;
// The page's answers to the platform's functions (backend.cpp); entry.cpp chooses it.

namespace web {

// ---- window.cpp: the windows behind the handles; handle n is canvas n, never reused
struct WindowRecord {
    bool alive;
    const class_table::WindowClass* windowClass;
    RECT rect;  // outer rectangle = client area, in viewport pixels: canvases have no frame
    bool visible;
    int pixelFormat;  // 0: none set yet
    bool deviceContextHeld;
};
inline HWND windowHandleOf(int number) { return handle_table::handleOf<HWND>(0, number); }
inline int windowNumberOf(HWND window) { return static_cast<int>(reinterpret_cast<uintptr_t>(window)); }
WindowRecord* liveWindow(HWND window);
// The record of a live window, or null.
bool classHasWindows(const class_table::WindowClass* windowClass);
LRESULT sendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the window's class procedure at once.

// ---- gl_context.cpp: device and rendering contexts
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
void waitForFrame(int swapsSoFar, void* user);
// After every SwapBuffers call, failed ones too: the program's yield to the page until its next
// animation frame (a face swap observer).

// ---- the backend's answers, by topic file (platform/backend.h says what each must do)
// display.cpp
int screenMetric(int index);
HMODULE moduleHandle(LPCSTR moduleName);
HICON loadIcon(HINSTANCE instance, LPCSTR name);
HCURSOR loadCursor(HINSTANCE instance, LPCSTR name);
BOOL adjustWindowRect(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
// input.cpp
void pumpEvents();
bool keyHeld(int virtualKey);
BOOL pointerPosition(LPPOINT point);
void cursorCountChanged(int displayCount);
// classes.cpp
ATOM registerClass(const WNDCLASSA* windowClass);
BOOL unregisterClass(LPCSTR className, HINSTANCE instance);
// window.cpp
HWND createWindow(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL showWindow(HWND window, int showCommand);
BOOL setForegroundWindow(HWND window);
HWND setFocus(HWND window);
BOOL destroyWindow(HWND window);
BOOL moveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL windowRect(HWND window, LPRECT rect);
// messages.cpp
BOOL peekMessage(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage);
BOOL translateMessage(const MSG* message);
LRESULT dispatchMessage(const MSG* message);
BOOL postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void postQuitMessage(int exitCode);
// message_box.cpp
int messageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// gl_context.cpp
HDC getDC(HWND window);
int releaseDC(HWND window, HDC deviceContext);
int choosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* descriptor);
BOOL setPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR* descriptor);
HGLRC createContext(HDC deviceContext);
BOOL makeCurrent(HDC deviceContext, HGLRC context);
BOOL deleteContext(HGLRC context);
BOOL presentNow(HDC deviceContext);

}  // namespace web
