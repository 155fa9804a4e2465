// What the files of the Wayland backend share among themselves. The program reaches them only
// through the platform's functions (platform/common/face_*.cpp), which call the table in
// backend.cpp.
#pragma once

#include <wayland-client.h>

#include <map>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/common/class_table.h"
#include "platform/common/software_gl.h"
#include "platform/win32.h"

struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_decoration_manager_v1;
struct zxdg_toplevel_decoration_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zwp_idle_inhibit_manager_v1;
struct zwp_idle_inhibitor_v1;
struct wl_egl_window;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;

namespace wayland {

// ---- display.cpp: the one connection, its globals and the outputs
extern wl_display* display;
extern wl_compositor* compositor;
extern wl_shm* shm;
extern xdg_wm_base* wmBase;
extern zxdg_decoration_manager_v1* decorationManager;
extern zwp_idle_inhibit_manager_v1* idleInhibitManager;
extern wp_viewporter* viewporter;                               // null where not offered
extern wp_fractional_scale_manager_v1* fractionalScaleManager;  // likewise

bool openDisplay();
// Connects to $WAYLAND_DISPLAY, binds the globals, reads the outputs and starts the seat.
void closeDisplay();
// Lets the screen sleep again, lets go of every object and disconnects.
const char* displayName();
// The compositor's socket name, as the user knows it ($WAYLAND_DISPLAY, or wayland-0).
const char* openFailure();
// Why openDisplay failed, as a phrase after "tarnive: ".
int screenMetric(int index);
// GetSystemMetrics: SM_CXSCREEN and SM_CYSCREEN are the first output's logical size.
int outputRefreshMillihertz();
// The first output's refresh rate in mHz (0 when it told none).
bool outputScaleFacts(wl_output* output, int* scale, int* modeWidth, int* logicalWidth);
// What the output (null: the first one) tells of its scale: wl_output.scale, the current mode's
// width and xdg_output's logical width (0 while untold); false for an output that is gone.
void pumpEvents();
// Reads and dispatches whatever the compositor has sent, without waiting.
bool waitForEvents(int timeoutMilliseconds);
// Sends what is queued, then waits until the compositor has sent something (true, dispatched) or
// the time is up (false).
void flush();
// Sends every request queued so far.
void roundTrip();
// Waits until the compositor has handled every request sent so far, dispatching meanwhile.
[[noreturn]] void lostCompositor();
// The connection is gone (or the compositor ended it): one line, the demo so far, status 1.

// ---- window classes live in the shared class table; the module and the stock resources are
// platform/common/stock_resources.h's
typedef class_table::WindowClass WindowClass;

// ---- window.cpp: the records behind the handles and the table's window functions
struct WindowRecord {
    HWND handle;
    const WindowClass* windowClass;
    DWORD style;
    std::string title;
    RECT rect;                  // the kept place (the program's, a native client is told none) and the real size
    bool visible;               // ShowWindow asked for it
    bool configured;            // its toplevel has acknowledged a first configure: buffers may be attached
    bool hasFocus;              // the keyboard is on it
    int pendingWidth;           // the size of the configure being received (0: the client's choice)
    int pendingHeight;
    int pixelFormat;            // 0 until SetPixelFormat
    HDC deviceContext;          // the window's own device context, made by the first GetDC
    wl_surface* surface;
    xdg_surface* shellSurface;  // the role's objects, while shown
    xdg_toplevel* toplevel;
    zxdg_toplevel_decoration_v1* decoration;
    wl_egl_window* eglWindow;   // made with the first rendering context made current on it
    void* eglSurface;           // its EGLSurface
    wl_callback* frameCallback; // the frame callback asked with the last presented frame
};
std::map<HWND, WindowRecord>& windowRecords();
WindowRecord* findWindow(HWND handle);
WindowRecord* findWindowBySurface(wl_surface* surface);
bool classHasWindows(const WindowClass* windowClass);
BOOL unregisterClass(LPCSTR className, HINSTANCE instance);
// UnregisterClassA: refused while a window of the class lives.
LRESULT callProcedure(WindowRecord& window, UINT message, WPARAM wParam, LPARAM lParam);
// The window class's procedure, called with the message now.

BOOL adjustWindowRect(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
HWND createWindow(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL showWindow(HWND handle, int showCommand);
BOOL setForegroundWindow(HWND handle);
HWND setFocus(HWND handle);
BOOL destroyWindow(HWND handle);
BOOL moveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint);
BOOL windowRect(HWND handle, LPRECT rect);
void defaultSystemCommand(HWND window, WPARAM command);

// ---- messages.cpp: posted messages (the shared queue), then the compositor's, then the quit
void queueEventMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A window message made from the compositor's events, behind those already queued.
void forgetEventMessages(HWND window);
// The window is gone: its messages from the compositor go with it.
void noteKeyCharacter(unsigned int scanCode, unsigned char character);
// The character the key's last press made (0 for none), for TranslateMessage.
long long monotonicMilliseconds();
BOOL peekMessage(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage);
BOOL translateMessage(const MSG* message);
LRESULT dispatchMessage(const MSG* message);
BOOL postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void postQuitMessage(int exitCode);

// ---- keymap.cpp: the keyboard's keymap (xkbcommon) and the virtual keys its keys stand for
bool readKeymap(int fd, unsigned int size);
// The compositor's new keymap, in xkbcommon's text format: read, and the key table made again.
void noteModifiers(unsigned int depressed, unsigned int latched, unsigned int locked, unsigned int group);
// The modifiers' and layout's state; a change of layout makes the key table again.
int virtualKeyOfKey(unsigned int key);
// The virtual key an evdev key code stands for in the layout in effect, or 0.
unsigned char characterOfKey(unsigned int key);
// The ASCII character the key makes now (0 for none or another).
void forgetKeymap();

// ---- input.cpp: the seat's keyboard and pointer
void bindSeat(wl_registry* registry, uint32_t name, uint32_t version);
void releaseSeat();
bool seatOffered();
// Whether the compositor offered a seat (bound by bindSeat).
bool keyHeld(int virtualKey);
// Whether the key or button is held on one of our windows, as the seat's events tell.
BOOL pointerPosition(LPPOINT point);
// The kept place of the window the pointer was last on, plus its position there.
POINT lastKnownPointer();
void forgetWindowInput(WindowRecord& window);
// The window is going: the seat's focus on it ends.
wl_seat* inputSeat();
// The user's seat (null before the compositor has told it).
bool lastInputSerial(wl_surface* surface, uint32_t* serial);
// The serial of the seat's last input event (a key, a button, a focus entry), if it came to that
// surface.

// ---- cursor.cpp: the pointer's image over our windows
void cursorCountChanged(int displayCount);
void applyCursor(wl_pointer* pointer, uint32_t serial);
// The pointer entered one of our windows with that serial: its image set (none while hidden).
void forgetCursorPointer(wl_pointer* pointer);
// The seat's pointer is going.
void releaseCursor();

// ---- gl_context.cpp: device contexts, pixel formats and rendering contexts over EGL
HDC getDC(HWND window);
int releaseDC(HWND window, HDC deviceContext);
int choosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* descriptor);
BOOL setPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR* descriptor);
HGLRC createContext(HDC deviceContext);
BOOL makeCurrent(HDC deviceContext, HGLRC context);
BOOL deleteContext(HGLRC context);
WindowRecord* windowOfDeviceContext(HDC deviceContext);
void releaseWindowGl(WindowRecord& window);
// The window is going: its EGL surface and wl_egl_window go first.
void resizeWindowGl(WindowRecord& window);
// The window's size changed: its buffers follow from the next frame.
bool swapWindowBuffers(WindowRecord& window);
// eglSwapBuffers of the window's surface; false when it has none.
void closeGl();
// The connection is closing: the EGL display goes first.
const GlCalls* glCalls();
// The GL the current rendering context answers with.

// ---- gl_context.cpp, the presenter and the device scale of a window's frames
const software_gl::Target* pixelsToPresent(const WindowRecord& window);
// The window's frame drawn in memory, in device pixels, where its GL is the software table's;
// null where EGL presents it.
float drawnScale(const WindowRecord& window);
// The device scale the window's frames are drawn at now.
void followDeviceScale(WindowRecord& window);
// After a frame: the device scale the surface wants now; where it changed, the next frame is
// drawn at it (its buffers' size, the GL tables' viewport and zoom).

// ---- surface_scale.cpp: the outputs a surface is on and the device scale it is drawn at
void watchSurfaceScale(WindowRecord& window);
// Once per window, before it is shown: its enter and leave, its fractional scale and viewport.
float surfaceDeviceScale(const WindowRecord& window);
// device_scale's rule over the outputs it is on (the first output before it is on any).
void applySurfaceScale(WindowRecord& window, float scale, int width, int height);
// Before a commit of a buffer drawn at that scale for a window of width x height: the buffer scale
// (whole) or the viewport's destination (fractional), where it changed.
void forgetSurfaceScale(WindowRecord& window);
// Its objects go before the surface.

// ---- shm_presenter.cpp: frames drawn in memory, presented through wl_shm buffers
bool attachPixels(WindowRecord& window, const software_gl::Target& target);
// The target copied into a released buffer of the window's pool, attached and damaged (the
// commit is the caller's); false when no buffer came back in time or none could be made.
void releaseShmBuffers(WindowRecord& window);

// ---- presentation.cpp: frames paced by the compositor's frame callbacks, bounded
bool swapWaits(HDC deviceContext);
double refreshRate(HDC deviceContext);
BOOL presentNow(HDC deviceContext);
void forgetFrameCallback(WindowRecord& window);

// ---- presentation_feedback.cpp: the refresh period of presented frames (wp_presentation)
void bindPresentation(wl_registry* registry, uint32_t name);
// The registry offers wp_presentation: bound for the presented frames' refresh period.
void askPresentationFeedback(wl_surface* surface);
// Before a frame's commit: its presentation is reported (one report asked at a time).
double presentedRefreshRate();
// The refresh rate in Hz the compositor reported for the last presented frame; 0 when none did.
void releasePresentation();
// The display closes: the report asked and the global go.

// ---- activation.cpp: the keyboard focus handed across a rebuild, through xdg_activation_v1
void bindActivation(wl_registry* registry, uint32_t name);
// The registry offers xdg_activation_v1: bound for handing the focus across rebuilds.
void releaseActivation();
// The display closes: a kept surface and the global go.
bool handOverFocus(WindowRecord& window);
// The window with the keyboard is being destroyed: its surface and role are kept (taken from the
// record) and an activation token asked on it for the next window. False where the compositor
// offers no activation or the window has no focus: it goes as before.
void noteWindowShown(WindowRecord& window);
// A window has its first configure: the first shown since a handover takes the focus.
void settleHandover();
// Once a pass: the kept surface goes once the next window has the keyboard, or after the bound.

// ---- screen_saver.cpp
void holdScreenAwake(bool hold);
// The idle inhibitor on our windows' surfaces where the compositor offers one, else the session
// bus's inhibitor.
void surfaceCreated(WindowRecord& window);
// A window was made while the screen is held awake: the hold moves to it.
void surfaceGoing(WindowRecord& window);
// A window is going: an inhibitor on its surface goes first.
void releaseScreenHold();

// ---- message_box.cpp
int messageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// MessageBoxA: the words on standard error, and a toplevel of our own with an OK button; IDOK.
bool messageBoxSurface(wl_surface* surface);
// Whether the surface is an open message box's (its input is its own, not the program's).
void messageBoxKey(int virtualKey);
// A key pressed on the box: Enter, Space and Escape dismiss it.
void messageBoxButton(bool pressed, double x, double y);
// The left button on the box at (x, y) of its surface: a click on OK dismisses it.

}  // namespace wayland
