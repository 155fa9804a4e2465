// What the files of the X11 backend share among themselves; the program sees only win32.h.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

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
// Platform screen coordinates put the primary monitor's top-left at (0, 0); X's root does not.
int rootX(int platformX);
int rootY(int platformY);
int platformX(int rootX);
int platformY(int rootY);
int primaryWidth();
int primaryHeight();
bool waitForInput(int timeoutMilliseconds);
// Waits until the server has sent something (true) or the time is up (false).

// ---- errors.cpp: protocol errors make operations fail; a lost server ends the process
void installErrorHandlers();
unsigned long beginErrorTrap();
// The serial from which errors count against the operation.
bool endErrorTrap(unsigned long firstSerial);
// Waits for the server to answer everything sent so far; true when none of it was an error.

// ---- classes.cpp: window classes live in the shared class table
typedef class_table::WindowClass WindowClass;

// ---- window.cpp: the windows behind the handles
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
    bool screenSaverSuspended;
    bool defaultedScreenSave;  // DefWindowProcA saw SC_SCREENSAVE / SC_MONITORPOWER for it
    long long placementCheckUntil = 0;  // after a move: read the real place back until then
    long long nextPlacementCheck = 0;
    // Where the program asked the window to be (CreateWindowExA once made, MoveWindow): a demo
    // records the window's place only where it differs from that.
    bool placeAsked = false;
    RECT askedRect = {0, 0, 0, 0};
};
WindowRecord* findWindow(HWND handle);
WindowRecord* findWindowByX(Window xWindow);
WindowRecord* findWindowByFrame(Window frame);
// The window whose parent is that manager's frame.
bool classHasWindows(const WindowClass* windowClass);
bool recreateXWindow(WindowRecord& window, Visual* visual, int depth);
// Replaces the unmapped X window behind the handle with one of that visual.
void applyCursorToAllWindows();
void noteConfigure(WindowRecord& window, const XConfigureEvent& event);
void noteReparent(WindowRecord& window, const XReparentEvent& event);
void noteFrameConfigure(WindowRecord& window);
// The rectangle follows the server's news; inside a manager's frame it is translated to the root.
void checkPlacements();
// Reads back the real place of windows moved lately, at a bounded rate (see schedulePlacementCheck).
bool waitUntilMapped(WindowRecord& window);
void setTitleAndHints(Window xWindow, const std::string& title);
// The name (also as UTF-8 for window managers that read that), input and class hints.
void setSizeHints(Window xWindow, const RECT& rect);
// Fixed size at a position the program chose (platform coordinates): not resized or placed.

// ---- window_icon.cpp
void setWindowIcon(Window xWindow);
// _NET_WM_ICON: the program's icon at 16, 32 and 48 pixels.

// ---- messages.cpp: the thread's queue and the translation of X events
void pumpEvents();
// Takes every event the server has sent and translates it.
void pumpIfAnythingArrived();
// The same, but only reads when something is waiting (cheap when nothing is).
void handleEvent(XEvent& event);
void queueEventMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
long long monotonicMilliseconds();
LRESULT callProcedure(WindowRecord& window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- input.cpp: key, button and pointer state kept from the server's events
void startInputTracking();
bool handleInputEvent(XEvent& event);
// Key map, button and pointer events: true when the event was one of them.
void notePointerEvent(unsigned long serial);
// A core pointer event on one of our windows: the position may have changed since.
POINT lastKnownPointer();
// The pointer as last read, in platform coordinates, without asking the server.
Cursor cursorForClass(const WindowClass* windowClass);
// The invisible cursor while the display count is below 0, else the class's pointer (or None).
int virtualKeyOfKeycode(unsigned int keycode);
void noteFocusOrMap();
// One of our windows gained the focus or was mapped: what is down may have changed unheard, so the
// next questions confirm it with the server for a moment.

// ---- gl_context.cpp
void releaseWindowGl(WindowRecord& window);
// Forgets the window's device context (the window is going away).
void forgetPixelFormats();
// The connection is closing: its configs go with it, and a later connection reads its own.

// ---- screen_saver.cpp
void askScreenSaver(WindowRecord& window);
// Asks the window procedure; while it refuses, suspends the saver and power-down and holds the
// session bus inhibitor.
void releaseScreenSaver(WindowRecord& window);
// The window no longer refuses; the refusal itself ends at settleScreenSaver, so that a window
// rebuilt in its place keeps it without a gap.
void settleScreenSaver();
// Ends the refusal once no live window holds it (the next pass after the last one went).
void endScreenSaverRefusal();
// Ends it now, whatever holds it (at exit).
void noteDefaultSystemCommand(HWND window, WPARAM command);
// DefWindowProcA got a command: a screen-saver or power command reaching it is allowed.

// ---- session_inhibitor.cpp: the inhibitor on the session bus, if there is one
void takeSessionInhibitor();
void dropSessionInhibitor();

}  // namespace x11
