// The windowing platform's face: the handles, records, constants and functions the program calls.
// On the Windows target they come from the target's own system header. Elsewhere, and for the
// simulated desktop on any target (TARNIVE_OWN_PLATFORM), they are ours: written for this project
// from the platform's documented values; the backends (platform/x11, platform/sim) implement them.
#pragma once

#if defined(_WIN32) && !defined(TARNIVE_OWN_PLATFORM)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#else

#include <cstdint>

// Calling-convention markers: empty on x86-64 Linux, where there is only one convention.
#define WINAPI
#define CALLBACK

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;     // 32 bits on the platform, whatever the host's long is
typedef unsigned int UINT;
typedef int16_t SHORT;
typedef uint16_t ATOM;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;

#define TRUE 1
#define FALSE 0

// Handles are pointers to distinct incomplete records, so that one kind cannot be passed as another.
#define TARNIVE_DECLARE_HANDLE(name) struct name##__; typedef struct name##__* name
TARNIVE_DECLARE_HANDLE(HWND);
TARNIVE_DECLARE_HANDLE(HDC);
TARNIVE_DECLARE_HANDLE(HGLRC);
TARNIVE_DECLARE_HANDLE(HINSTANCE);
TARNIVE_DECLARE_HANDLE(HICON);
TARNIVE_DECLARE_HANDLE(HBRUSH);
TARNIVE_DECLARE_HANDLE(HMENU);
#undef TARNIVE_DECLARE_HANDLE
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct POINT {
    LONG x;
    LONG y;
};
typedef POINT* LPPOINT;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct PIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the descriptor is 40 bytes on the platform");

// Word and resource helpers.
#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xffff))
#define MAKELPARAM(lo, hi) ((LPARAM)(DWORD)(((DWORD)(WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define MAKEINTRESOURCEA(i) ((LPCSTR)(uintptr_t)((WORD)(i)))
#define IDI_WINLOGO MAKEINTRESOURCEA(32517)
#define IDC_ARROW MAKEINTRESOURCEA(32512)

// Window messages.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_SHOWWINDOW 0x0018
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEMOVE 0x0200
#define WM_USER 0x0400

// WM_ACTIVATE states and WM_SIZE kinds.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define SIZE_RESTORED 0

// System commands (the low four bits of the command are the platform's own).
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_CLOSE 0xF060
#define SC_SCREENSAVE 0xF140
#define SC_MONITORPOWER 0xF170

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74

// Window styles.
#define WS_POPUP 0x80000000u
#define WS_VISIBLE 0x10000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_THICKFRAME 0x00040000u
#define WS_EX_WINDOWEDGE 0x00000100u
#define WS_EX_APPWINDOW 0x00040000u

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_OWNDC 0x0020

// Pixel-format flags and types.
#define PFD_DOUBLEBUFFER 0x00000001
#define PFD_DRAW_TO_WINDOW 0x00000004
#define PFD_SUPPORT_OPENGL 0x00000020
#define PFD_TYPE_RGBA 0
#define PFD_MAIN_PLANE 0

// Message boxes.
#define MB_OK 0x00000000u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONINFORMATION 0x00000040u
#define IDOK 1

// Metrics, show commands, peek options.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SW_HIDE 0
#define SW_SHOW 5
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// The program's entry point, called by the backend's own main.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

// Module, classes and windows.
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);
// Handle of the named module; null asks for the program's own.
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
// A stock icon when instance is null.
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
// A stock pointer shape when instance is null.
ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass);
// Non-zero atom; 0 when the name is already registered for that instance.
BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance);
// Non-zero on success; 0 when the class is not registered or still has windows.
BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
// Grows a client rectangle to the outer window rectangle for those styles.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// The new window, or null; sends its creation and size messages to the window procedure first.
BOOL WINAPI ShowWindow(HWND window, int showCommand);
// Shows or hides; returns whether it was visible before.
BOOL WINAPI SetForegroundWindow(HWND window);
// Brings the window to the front and activates it.
HWND WINAPI SetFocus(HWND window);
// Gives it the keyboard focus; returns the window that had it.
BOOL WINAPI DestroyWindow(HWND window);
// Non-zero on success; sends the destruction messages first.
BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Places the outer rectangle at (x, y) with that size.
BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
// Outer rectangle in screen pixels; 0 (rect untouched) for an invalid window.
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The platform's default handling of a message.

// The thread's message queue.
BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage);
// Non-zero when a message was found; never waits.
BOOL WINAPI TranslateMessage(const MSG* message);
// Character messages for key messages; non-zero when it made one.
LRESULT WINAPI DispatchMessageA(const MSG* message);
// Runs the window procedure of the message's window; 0 for a message with no window.
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message for the window (null: for the thread).
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the window procedure at once and returns its result.
void WINAPI PostQuitMessage(int exitCode);
// Queues a quit message, taken once the queue holds nothing else.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// A modal box; returns the button that dismissed it (IDOK).

// Input and screen.
SHORT WINAPI GetAsyncKeyState(int virtualKey);
// Bit 0x8000 set while the key or button is down, whichever window has the focus.
BOOL WINAPI GetCursorPos(LPPOINT point);
// The pointer's position in screen pixels.
int WINAPI ShowCursor(BOOL show);
// Raises or lowers the display count and returns it; the pointer shows while it is 0 or more.
int WINAPI GetSystemMetrics(int index);
// Width or height of the primary screen.

// Device context, pixel format and rendering context.
HDC WINAPI GetDC(HWND window);
// The window's device context, or null.
int WINAPI ReleaseDC(HWND window, HDC deviceContext);
// 1 when released, 0 when not.
int WINAPI ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* descriptor);
// Index (1 or more) of the closest supported format; 0 when none.
BOOL WINAPI SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR* descriptor);
// Non-zero on success; a window's format can be set only once.
HGLRC WINAPI wglCreateContext(HDC deviceContext);
// A new rendering context for the device context's format, or null.
BOOL WINAPI wglMakeCurrent(HDC deviceContext, HGLRC context);
// Makes the context current for the thread; null, null releases the current one.
BOOL WINAPI wglDeleteContext(HGLRC context);
// Non-zero on success; a current context is released first.
BOOL WINAPI SwapBuffers(HDC deviceContext);
// Shows the back buffer in the window.

#endif
