// The simulated desktop's inner state, shared by its topic files. Records are created when the
// program creates platform objects (window, context), never per pass.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/common/call_trace.h"
#include "platform/common/class_table.h"
#include "platform/common/fault_injection.h"
#include "platform/common/software_gl.h"
#include "platform/common/software_gl_context.h"
#include "platform/sim/sim_control.h"
#include "platform/win32.h"

namespace sim {

// Every operation that can be traced and made to fail, by the platform's own name.
using namespace fault_injection;

using call_trace::line;
// One line of the trace, when the harness asked for one.

struct GlContext;

struct WindowRecord {
    bool alive;
    const class_table::WindowClass* windowClass;
    DWORD style;
    RECT rect;  // outer rectangle = client area: windows here have no frame
    bool visible;
    int pixelFormat;  // 0: none set yet
    bool deviceContextHeld;
    software_gl::Target back;                // what the context draws into, the client area's size
    std::vector<unsigned char> frontBuffer;  // what the screen shows: back.width x back.height, like it
};

struct GlContext {
    bool alive;
    int pixelFormat;
    software_gl::Context gl;  // the state the program sets; glState looks at it
};

struct Desktop {
    int screenWidth = 1920;
    int screenHeight = 1080;
    std::vector<WindowRecord> windows;  // handle n is index n - 1; handles are never reused
    std::vector<GlContext> contexts;    // likewise
    int currentContext = 0;             // handle number, 0 for none
    int currentDrawable = 0;            // window handle number the context draws into
    int activeWindow = 0;
    int focusWindow = 0;
    int screenSaverStarts = 0;
    GlState lastState = {};
    bool haveLastState = false;
    bool pixelsKept = true;     // windows take buffers for their client area
};
Desktop& desktop();

// Handles are small numbers dressed as pointers; 0 is null.
inline HWND windowHandleOf(int number) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(number)); }
inline int windowNumberOf(HWND window) { return static_cast<int>(reinterpret_cast<uintptr_t>(window)); }
WindowRecord* liveWindow(HWND window);
// The record of a live window, or null.
HDC deviceContextOf(int windowNumber);
WindowRecord* windowOfDeviceContext(HDC deviceContext, int* number);
// The live window a device context belongs to, or null.
GlContext* currentGl();
// The current context, or null; GL calls without one do nothing.
WindowRecord* currentTarget();
// The live window the current context draws into, or null.
GlState lookOf(const GlContext& context);
// The context's state as glState shows it.
void sizeBuffers(WindowRecord& window);
// Back, depth and front buffers the size of the client area.
void keepShownImage(WindowRecord& window);
// Moves a dying window's screen image aside, if it was the last one a swap showed.
void noteShown(int windowNumber);
LRESULT sendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the window's class procedure at once.
void deliverScheduledMessages();
// Posts the scripted messages due by the current pass.
void notifyTransfer(const unsigned char* bytes, int width, int height);
void notifyTransferStored(const unsigned char* bytes, int width, int height);
// Keeps the bytes as the last transfer, then calls the transfer hook.

// The backend's answers, by topic file (see platform/backend.h for what each must do); the
// platform's functions in platform/common/face_*.cpp check each call first.
// display.cpp
int screenMetric(int index);
HMODULE moduleHandle(LPCSTR moduleName);
HICON loadIcon(HINSTANCE instance, LPCSTR name);
HCURSOR loadCursor(HINSTANCE instance, LPCSTR name);
// input.cpp
void pumpEvents();
bool keyHeld(int virtualKey);
BOOL pointerPosition(LPPOINT point);
void cursorCountChanged(int displayCount);
// classes.cpp
ATOM registerClass(const WNDCLASSA* windowClass);
BOOL unregisterClass(LPCSTR className, HINSTANCE instance);
// window.cpp
BOOL adjustWindowRect(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
HWND createWindow(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL showWindow(HWND window, int showCommand);
BOOL setForegroundWindow(HWND window);
HWND setFocus(HWND window);
BOOL destroyWindow(HWND window);
BOOL moveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL windowRect(HWND window, LPRECT rect);
void defaultSystemCommand(HWND window, WPARAM command);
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

// backend.cpp
void selectSimulatedDesktop();
// Makes the simulated desktop the backend again (resetDesktop).

// Each topic's part of resetDesktop: its own records back to their state at process start.
void resetInput();
void resetMessages();
void resetMessageBoxes();
void resetGlContexts();
void resetClasses();

}  // namespace sim
