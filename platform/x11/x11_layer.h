// What the files of the X11 backend share among themselves. The program reaches them only through
// the platform's functions (platform/common/face_*.cpp), which call the table in backend.cpp.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/common/class_table.h"
#include "platform/win32.h"

namespace x11 {

// ---- display.cpp: the one connection and the primary monitor
extern Display* display;
extern Window rootWindow;

struct Atoms {
    Atom wmProtocols;
    Atom wmDeleteWindow;
    Atom motifWmHints;
    Atom netWmName;
    Atom utf8String;
    Atom netActiveWindow;
    Atom netWmWindowType;
    Atom netWmWindowTypeNormal;
    Atom netWmWindowTypeDialog;
    Atom netWmPid;
};
extern Atoms atoms;

bool openDisplay();
// Connects to $DISPLAY, installs the error handlers, reads the primary monitor, starts input tracking.
void closeDisplay();
// Lets the screen sleep again if a window still held it awake, and closes the connection.
int rootX(int platformX);
// Platform screen coordinates put the primary monitor's top-left at (0, 0); X's root does not.
int rootY(int platformY);
// As rootX, downwards.
int platformX(int rootX);
// The inverse of rootX.
int platformY(int rootY);
// The inverse of rootY.
int primaryWidth();
// The primary monitor's width in pixels (the X screen's without XRandR 1.5).
int primaryHeight();
// Its height.
int screenMetric(int index);
// GetSystemMetrics: SM_CXSCREEN and SM_CYSCREEN are the primary monitor's size; 0 for the rest.
bool waitForInput(int timeoutMilliseconds);
// Waits until the server has sent something (true) or the time is up (false).

// ---- errors.cpp: protocol errors make operations fail; a lost server ends the process
void installErrorHandlers();
// Ours instead of Xlib's, which end the process on any protocol error.
unsigned long beginErrorTrap();
// The serial from which errors count against the operation.
bool endErrorTrap(unsigned long firstSerial);
// Waits for the server to answer everything sent so far; true when none of it was an error.

// ---- window classes live in the shared class table; the module and the stock resources are
// platform/common/stock_resources.h's
typedef class_table::WindowClass WindowClass;

// ---- window_records.cpp: the windows behind the handles
struct WindowRecord {
    HWND handle;
    Window xWindow;
    const WindowClass* windowClass;
    DWORD style;
    std::string title;
    RECT rect;              // outer rectangle in platform coordinates, kept current from the server
    Window parent;          // the X parent: the root, or a window manager's frame
    unsigned long placementSerial;  // our last request placing it: older configure events are stale
    bool visible;           // ShowWindow asked for it
    bool mapped;            // the server reported it mapped
    bool hasFocus;
    int pixelFormat;        // 0 until SetPixelFormat
    Visual* visual;         // the X window's visual
    Colormap colormap;      // our own, when the window's visual is not the screen's default
    HDC deviceContext;      // the window's own device context, made by the first GetDC
    long long placementCheckUntil = 0;  // after a move: read the real place back until then
    long long nextPlacementCheck = 0;
};
std::map<HWND, WindowRecord>& windowRecords();
// Every live window by handle; node-based, so a record keeps its address while others come and go.
WindowRecord& addWindowRecord(const WindowClass* windowClass, DWORD style, const char* title, const RECT& rect);
// A new handle's record, without an X window yet.
void forgetWindowRecord(HWND handle);
// The handle is gone.
WindowRecord* findWindow(HWND handle);
// The live window of the handle, or null.
WindowRecord* findWindowByX(Window xWindow);
// The window behind that X window, or null.
WindowRecord* findWindowByFrame(Window frame);
// The window whose parent is that manager's frame.
WindowRecord* newestWindow();
// The live window made last, or null.
bool classHasWindows(const WindowClass* windowClass);
// Whether a live window is of the class.
BOOL unregisterClass(LPCSTR className, HINSTANCE instance);
// UnregisterClassA: refused while a window of the class lives.

// ---- window_properties.cpp: what window managers read from the window
void setWindowProperties(const WindowRecord& window);
// Title, hints, decorations, the close protocol, the window type, the process id and the icon.
void setTitleAndHints(Window xWindow, const std::string& title);
// The name (also as UTF-8 for window managers that read that), input and class hints.
void setSizeHints(Window xWindow, const RECT& rect);
// Fixed size at a position the program chose (platform coordinates): not resized or placed.
inline int clientWidth(const RECT& rect) { return std::max(1, static_cast<int>(rect.right - rect.left)); }
// The X window's width for the rectangle (X has no empty windows).
inline int clientHeight(const RECT& rect) { return std::max(1, static_cast<int>(rect.bottom - rect.top)); }
// Its height.

// ---- window_icon.cpp
void setWindowIcon(Window xWindow);
// _NET_WM_ICON: the program's icon at 16, 32 and 48 pixels.

// ---- window_making.cpp: the X window behind a record, made, replaced and mapped
Window makeXWindow(WindowRecord& window, Visual* visual, int depth, Colormap colormap);
// An unmapped X window for the record, at its rectangle, with that visual and its properties set.
bool recreateXWindow(WindowRecord& window, Visual* visual, int depth);
// Replaces the unmapped X window behind the handle with one of that visual.
void mapAndWait(WindowRecord& window);
// Maps and raises it, then waits (bounded) for the server to say it is mapped.
bool waitUntilMapped(WindowRecord& window);
// Pumps events until the window is mapped, destroyed or the patience is over; true when mapped.

// ---- kept_windows.cpp: a focused window's X window kept mapped until its successor has the focus
bool keepWhileFocused(const WindowRecord& window);
// DestroyWindow of a mapped window that has the focus: its X window (and colormap) are kept, and
// destroyed later, not by the caller; true when kept.
bool isKeptWindow(Window xWindow);
// Whether that X window is one of them.
void releaseKeptWindows();
// Destroys every kept X window (the connection closes, say).
void noteFocusGained(const WindowRecord& window);
// A live window gained the focus: the kept windows go once the focus has come over to it.
void noteRootProperty(const XPropertyEvent& event);
// The root's property changed: the manager may have made a live window its active one.
void releaseOverdueKeptWindows();
// Destroys those kept past their bound (cheap when none is kept).
void takeOverFocus(const WindowRecord& successor);
// A window just mapped while others are kept: asks for the focus for it.

// ---- window_placement.cpp: the rectangle kept current from the server
void noteConfigure(WindowRecord& window, const XConfigureEvent& event);
// A configure event of the window itself; inside a manager's frame it is translated to the root.
void noteReparent(WindowRecord& window, const XReparentEvent& event);
// A manager put the window into its frame (or back on the root).
void noteFrameConfigure(WindowRecord& window);
// The manager's frame moved: the window's place on the root is read again.
void schedulePlacementCheck(WindowRecord& window);
// After our move: the real place is read back for a while (a compositor may have changed it).
void checkPlacements();
// Reads back the real place of windows moved lately, at a bounded rate.

// ---- window.cpp: the table's window functions
BOOL adjustWindowRect(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
// AdjustWindowRectEx: the outer rectangle is the client area.
HWND createWindow(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// CreateWindowExA: an unmapped X window, its creation, size and move messages sent.
BOOL showWindow(HWND handle, int showCommand);
// ShowWindow: maps (and waits) or withdraws it; TRUE when it was visible before.
BOOL setForegroundWindow(HWND handle);
// SetForegroundWindow: raises it and asks a manager to activate it.
void askToActivate(Window xWindow);
// Raises the X window and asks a window manager to activate it (_NET_ACTIVE_WINDOW).
HWND setFocus(HWND handle);
// SetFocus: the keyboard focus to a mapped window; the window that had it, or null.
BOOL destroyWindow(HWND handle);
// DestroyWindow: its destroy messages sent, the X window and colormap freed, the handle forgotten.
BOOL moveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint);
// MoveWindow: placed and sized at once, its size and move messages sent.
BOOL windowRect(HWND handle, LPRECT rect);
// GetWindowRect's real rectangle, as the server's events keep it: no round trip.
void defaultSystemCommand(HWND window, WPARAM command);
// DefWindowProcA's system command other than SC_CLOSE: nothing for X to do.

// ---- events.cpp: the server's events read and translated
void pumpEvents();
// Takes every event the server has sent and translates it.
void pumpIfAnythingArrived();
// The same, but only reads when something is waiting (cheap when nothing is).
void handleEvent(XEvent& event);
// One event: input state, a window's messages, or a manager frame's move.

// ---- messages.cpp: the thread's queue
void noteKeyCharacter(unsigned int keycode, unsigned char character);
// The character the key's last press made (0 for none), for TranslateMessage.
void queueEventMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A window message made from the server's events, behind those already queued.
long long monotonicMilliseconds();
// The monotonic clock, as messages are stamped with it.
LRESULT callProcedure(WindowRecord& window, UINT message, WPARAM wParam, LPARAM lParam);
// The window class's procedure, called with the message now.
BOOL peekMessage(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage);
// PeekMessageA: posted messages first, then the server's events, then the quit message; never waits.
BOOL translateMessage(const MSG* message);
// TranslateMessage: a WM_CHAR posted for a key press that made a character.
LRESULT dispatchMessage(const MSG* message);
// DispatchMessageA: the message to its window's procedure.
BOOL postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// PostMessageA: to a live window or the thread (null).
LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// SendMessageA: the window's procedure at once; 0 for no window.
void postQuitMessage(int exitCode);
// PostQuitMessage: WM_QUIT comes once the queue is empty.

// ---- message_box.cpp
int messageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// MessageBoxA: the text on standard error, and a modal X window with an OK button; IDOK.

// ---- keymap.cpp: keysyms to virtual keys, following the server's keyboard map
void selectKeyboardMapEvents();
// Asks XKB for its keyboard-map events, where the server has it.
void readKeyboardMapping();
// Which keycodes stand for each virtual key, from the first two levels of the keyboard map.
bool handleKeyboardMapEvent(XEvent& event);
// An XKB map event: the map is read again; true when the event was one.
int virtualKeyOfKeycode(unsigned int keycode);
// The virtual key a keycode stands for, or 0.
const std::vector<unsigned int>& keycodesOfVirtualKey(int virtualKey);
// Every keycode that stands for the virtual key (1 to 255).

// ---- input.cpp: key, button and pointer state kept from the server's events
void startInputTracking();
// Selects the raw events and seeds the state with one query.
bool handleInputEvent(XEvent& event);
// Key map, button and pointer events: true when the event was one of them.
void notePointerEvent(unsigned long serial);
// A core pointer event on one of our windows: the position may have changed since.
POINT lastKnownPointer();
// The pointer as last read, in platform coordinates, without asking the server.
void noteFocusOrMap();
// One of our windows gained the focus or was mapped: what is down may have changed unheard, so the
// next questions confirm it with the server for a moment.
bool keyHeld(int virtualKey);
// Whether the key or button (VK_LBUTTON, VK_MBUTTON, VK_RBUTTON) is held, as the server has it now.
BOOL pointerPosition(LPPOINT point);
// The pointer in platform coordinates, asked of the server only when the events say it moved.

// ---- cursor.cpp: the pointer's image over our windows
Cursor cursorForClass(const WindowClass* windowClass);
// The invisible cursor while the display count is below 0, else the class's pointer (or None).
void applyCursorToAllWindows();
// Every window gets its class's cursor again.
void cursorCountChanged(int displayCount);
// ShowCursor moved the count: crossing below 0 or back changes every window's cursor.

// ---- gl_context.cpp: device contexts, pixel formats, rendering contexts over GLX 1.3
HDC getDC(HWND window);
// GetDC: the window's own device context (the same one every time).
int releaseDC(HWND window, HDC deviceContext);
// ReleaseDC: 1 for the window's own device context.
int choosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* descriptor);
// ChoosePixelFormat: the closest RGBA format that has what was asked, or 0.
BOOL setPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR* descriptor);
// SetPixelFormat: once a window; the X window is made again with the format's visual.
HGLRC createContext(HDC deviceContext);
// wglCreateContext: a direct GLX context of the window's format.
BOOL makeCurrent(HDC deviceContext, HGLRC context);
// wglMakeCurrent: the context on the window, or none (null).
BOOL deleteContext(HGLRC context);
// wglDeleteContext: released first if it is current.
WindowRecord* windowOfDeviceContext(HDC deviceContext);
// The live window whose device context it is, or null.
void releaseWindowGl(WindowRecord& window);
// Forgets the window's device context (the window is going away).
void forgetPixelFormats();
// The connection is closing: its configs go with it, and a later connection reads its own.

// ---- swap_pacing.cpp: the buffer swap and the wait for the display's refresh (see swap_pacing.h)
bool swapWaits(HDC deviceContext);
// Whether the swap itself waits for the refresh (the driver's interval, or pacing turned off).
double refreshRate(HDC deviceContext);
// The refresh rate of the monitor the window lies on most (60 where it reports none).
void finishFrame(HDC deviceContext);
// Before the sleep to the deadline: the frame drawn to the end and the requests sent.
BOOL presentNow(HDC deviceContext);
// glXSwapBuffers of the window; FALSE without a window or a pixel format.

// ---- screen_saver.cpp
void holdScreenAwake(bool hold);
// The server's saver and power-down suspended (where it has the extension) and the session bus's
// inhibitor taken, or both handed back.

}  // namespace x11
