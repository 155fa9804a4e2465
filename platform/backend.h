// What a backend answers: only what its own system can tell or do. The platform's functions
// (win32.h) are each defined once, in platform/common/face_*.cpp; they check the call (scripted
// and played failures), apply the rules every backend shares (the pass clock, the press latch,
// demo recording and playback, the pacing deadline, the display count, the screen-saver question,
// the default window procedure) and then call the chosen backend through this table. A backend
// fills one table and never defines a platform name itself, so one program can hold several and
// choose one at start (platform_backend::select).
#pragma once

#include <GL/gl.h>

#include "platform/win32.h"

// The GL names the program calls, as one table: the desktop program defines each name once
// (platform/common/face_gl_calls.cpp) and calls the entry of the table the backend gives.
struct GlCalls {
    void (*blendFunc)(GLenum source, GLenum destination);
    // glBlendFunc: the blend factors (kept; the program never enables blending).
    void (*clear)(GLbitfield mask);
    // glClear: the colour and depth buffers named by the mask, to the clear values.
    void (*clearColor)(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
    // glClearColor: the colour glClear fills with.
    void (*clearDepth)(GLclampd depth);
    // glClearDepth: the depth glClear fills with.
    void (*color4f)(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
    // glColor4f: the current colour.
    void (*depthFunc)(GLenum function);
    // glDepthFunc: the depth test's comparison.
    void (*disable)(GLenum capability);
    // glDisable: a capability off.
    void (*drawPixels)(GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels);
    // glDrawPixels: the pixel rectangle at the raster position, zoomed and depth-tested.
    void (*enable)(GLenum capability);
    // glEnable: a capability on (the depth test, lighting, a light, 2D textures, blending).
    void (*hint)(GLenum target, GLenum mode);
    // glHint: an implementation hint.
    void (*lightfv)(GLenum light, GLenum name, const GLfloat* values);
    // glLightfv: a light's ambient, diffuse colour or position.
    void (*loadIdentity)();
    // glLoadIdentity: the current matrix to the identity.
    void (*matrixMode)(GLenum mode);
    // glMatrixMode: which matrix the matrix calls change.
    void (*pixelZoom)(GLfloat xFactor, GLfloat yFactor);
    // glPixelZoom: the zoom of glDrawPixels, in the window's pixels.
    void (*shadeModel)(GLenum mode);
    // glShadeModel: flat or smooth shading.
    void (*viewport)(GLint x, GLint y, GLsizei width, GLsizei height);
    // glViewport: the viewport, in the window's pixels.
    void (*perspective)(GLdouble fieldOfView, GLdouble aspect, GLdouble zNear, GLdouble zFar);
    // gluPerspective: a perspective projection times the current matrix.
};

struct PlatformBackend {
    const char* name;
    // The backend's name, as a user may ask for it ("x11", "sim", "web").

    // ---- what the backend is
    bool live;
    // Its answers come from a real system, so a call that failed by itself is written into a
    // recorded demo (a simulated desktop fails the same way again when the demo is played).
    bool glCounted;
    // Its GL calls are the layer's own and counted as the operation "gl", so a demo's gl
    // failures can be made to happen again.
    bool asksScreenSaver;
    // A window shown is asked whether the screen saver may start (WM_SYSCOMMAND SC_SCREENSAVE
    // and SC_MONITORPOWER); while it refuses, holdScreenAwake(true).

    // ---- the desktop program's start and end (null where the harness or the page runs it)
    const char* (*open)();
    // Reaches the system (its display server) before WinMain: null, or why it could not, as a
    // phrase the program prints after "tarnive: " ("cannot open the X display ...").
    void (*close)();
    // After WinMain: lets go of the system.

    // ---- input and the screen
    void (*pumpEvents)();
    // Takes whatever the system has sent, without waiting; presses go to key_latch.
    bool (*keyHeld)(int virtualKey);
    // Whether the key or mouse button (VK_LBUTTON, VK_MBUTTON, VK_RBUTTON) is held now, 1 to 255.
    BOOL (*pointerPosition)(LPPOINT point);
    // The pointer in screen pixels (the primary screen's top-left is 0,0); FALSE when unknown.
    int (*screenMetric)(int index);
    // SM_CXSCREEN or SM_CYSCREEN of the primary screen; 0 for any other index.
    void (*cursorCountChanged)(int displayCount);
    // ShowCursor moved the display count: the pointer shows over our windows while it is 0 or more.

    // ---- module, classes, windows
    HMODULE (*moduleHandle)(LPCSTR moduleName);
    HICON (*loadIcon)(HINSTANCE instance, LPCSTR name);
    HCURSOR (*loadCursor)(HINSTANCE instance, LPCSTR name);
    ATOM (*registerClass)(const WNDCLASSA* windowClass);
    BOOL (*unregisterClass)(LPCSTR className, HINSTANCE instance);
    BOOL (*adjustWindowRect)(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
    HWND (*createWindow)(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                         int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
    // As CreateWindowExA: the window exists once this returns, its creation and size messages sent.
    BOOL (*showWindow)(HWND window, int showCommand);
    BOOL (*setForegroundWindow)(HWND window);
    HWND (*setFocus)(HWND window);
    BOOL (*destroyWindow)(HWND window);
    BOOL (*moveWindow)(HWND window, int x, int y, int width, int height, BOOL repaint);
    BOOL (*windowRect)(HWND window, LPRECT rect);
    // The window's real outer rectangle, where the system has it now.
    void (*defaultSystemCommand)(HWND window, WPARAM command);
    // DefWindowProcA got a system command other than SC_CLOSE (SC_SCREENSAVE: the saver may start).

    // ---- the thread's message queue
    BOOL (*peekMessage)(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage);
    BOOL (*translateMessage)(const MSG* message);
    LRESULT (*dispatchMessage)(const MSG* message);
    BOOL (*postMessage)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT (*sendMessage)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void (*postQuitMessage)(int exitCode);
    int (*messageBox)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
    // A modal box with an OK button; returns IDOK once it is dismissed.
    void (*holdScreenAwake)(bool hold);
    // A window refuses the screen saver (true) or the last refusal has ended (false).

    // ---- device contexts, pixel formats, rendering contexts, presentation
    HDC (*getDC)(HWND window);
    int (*releaseDC)(HWND window, HDC deviceContext);
    int (*choosePixelFormat)(HDC deviceContext, const PIXELFORMATDESCRIPTOR* descriptor);
    BOOL (*setPixelFormat)(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR* descriptor);
    HGLRC (*createContext)(HDC deviceContext);
    BOOL (*makeCurrent)(HDC deviceContext, HGLRC context);
    BOOL (*deleteContext)(HGLRC context);
    bool (*swapWaits)(HDC deviceContext);
    // Whether presentNow itself waits for the display's refresh (a driver's swap interval, the
    // page's animation frame); when not, the common deadline sleeps before it.
    double (*refreshRate)(HDC deviceContext);
    // The refresh rate in Hz of the display the window is on; 0 when the system tells none. Where
    // the swap waits, a rate also has each pass sleep before its work to just before a period
    // after the last swap: 0 there where the swap is not paced (pacing turned off, or not known).
    void (*finishFrame)(HDC deviceContext);
    // Before the common deadline's sleep: the frame is drawn to the end (null: nothing to do).
    BOOL (*presentNow)(HDC deviceContext);
    // Shows the back buffer now; FALSE for a device context that cannot swap.
    const GlCalls* (*glCalls)();
    // The GL that answers the program's GL names now (the current rendering context's: the
    // driver's, or software_gl's where the backend presents pixels itself). Null where the
    // backend's program defines the GL names itself (the simulated desktop, the page).

    // ---- what the backend's keys are
    bool staleKeysIgnored;
    // Its keys are a person's: one already down when the run starts counts only once it has been
    // seen up (or pressed anew), so that a press left over from before the run, or the click that
    // started it, does not end it at once. Not where keys are scripted, as the run's truth.
};

namespace platform_backend {

void select(const PlatformBackend* backend);
// The backend every platform function calls from now on; chosen once, before WinMain.
const PlatformBackend& current();
// The chosen backend (the program ends with a line on standard error if none was chosen).

}  // namespace platform_backend
