// Windows: an X window behind each handle, placed exactly, without decorations, fixed in size.
#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "platform/common/window_rect.h"
#include "platform/x11/demo.h"
#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

// Node-based, so a record keeps its address while others come and go.
std::map<HWND, WindowRecord> windows;
uintptr_t nextHandle = 0x10000;

// KeymapStateMask: the server's key state right after each FocusIn (see input.cpp).
const long xEventMask = StructureNotifyMask | FocusChangeMask | KeyPressMask | KeyReleaseMask | PointerMotionMask |
                        EnterWindowMask | LeaveWindowMask | KeymapStateMask;

// The layer writes titles as ISO 8859-1 (the X string encoding); _NET_WM_NAME wants UTF-8.
std::string utf8FromLatin1(const std::string& text) {
    std::string converted;
    for (unsigned char byte : text) {
        if (byte < 0x80) {
            converted += static_cast<char>(byte);
        } else {
            converted += static_cast<char>(0xC0 | (byte >> 6));
            converted += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return converted;
}

int clientWidth(const RECT& rect) { return std::max(1, static_cast<int>(rect.right - rect.left)); }
int clientHeight(const RECT& rect) { return std::max(1, static_cast<int>(rect.bottom - rect.top)); }

// No decorations unless the style asks for a caption or a frame.
void setDecorationHints(Window xWindow, DWORD style) {
    const long decorationsFlag = 1L << 1;
    const long allDecorations = 1L;
    const bool framed = (style & (WS_CAPTION | WS_THICKFRAME)) != 0;
    long hints[5] = {decorationsFlag, 0, framed ? allDecorations : 0, 0, 0};
    XChangeProperty(display, xWindow, atoms.motifWmHints, atoms.motifWmHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
}

void setWindowProperties(const WindowRecord& window) {
    setTitleAndHints(window.xWindow, window.title);
    setSizeHints(window.xWindow, window.rect);
    setDecorationHints(window.xWindow, window.style);
    Atom protocols[1] = {atoms.wmDeleteWindow};
    XSetWMProtocols(display, window.xWindow, protocols, 1);
    long type = static_cast<long>(atoms.netWmWindowTypeNormal);
    XChangeProperty(display, window.xWindow, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    long pid = static_cast<long>(getpid());
    XChangeProperty(display, window.xWindow, atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    setWindowIcon(window.xWindow);
}

// An unmapped X window for the record, at its rectangle, with that visual.
Window makeXWindow(WindowRecord& window, Visual* visual, int depth, Colormap colormap) {
    XSetWindowAttributes attributes;
    attributes.event_mask = xEventMask;
    attributes.border_pixel = 0;
    attributes.background_pixmap = None;
    attributes.colormap = colormap;
    attributes.cursor = cursorForClass(window.windowClass);
    const unsigned long mask = CWEventMask | CWBorderPixel | CWBackPixmap | CWColormap | CWCursor;
    window.placementSerial = NextRequest(display);
    window.xWindow = XCreateWindow(display, rootWindow, rootX(window.rect.left), rootY(window.rect.top),
                                   clientWidth(window.rect), clientHeight(window.rect), 0, depth, InputOutput,
                                   visual, mask, &attributes);
    window.parent = rootWindow;
    window.visual = visual;
    window.mapped = false;
    setWindowProperties(window);
    return window.xWindow;
}

void sendSizeAndMove(WindowRecord& window, bool sized, bool moved) {
    if (sized) {
        callProcedure(window, WM_SIZE, SIZE_RESTORED,
                      MAKELPARAM(window.rect.right - window.rect.left, window.rect.bottom - window.rect.top));
    }
    if (moved) {
        callProcedure(window, WM_MOVE, 0, MAKELPARAM(window.rect.left, window.rect.top));
    }
}

void mapAndWait(WindowRecord& window) {
    XMapRaised(display, window.xWindow);
    waitUntilMapped(window);
}

// Where the window's top-left now is on the root: one round trip, made only on the events that
// tell of a frame (a real configure event inside one, a reparent), never per pass.
bool rootPositionOf(const WindowRecord& window, int* x, int* y) {
    Window child = 0;
    return XTranslateCoordinates(display, window.xWindow, rootWindow, 0, 0, x, y, &child) != False;
}

void notePlacement(WindowRecord& window, int x, int y, int width, int height) {
    const RECT previous = window.rect;
    window.rect = window_rect::at(platformX(x), platformY(y), width, height);
    const bool sized = (previous.right - previous.left) != width || (previous.bottom - previous.top) != height;
    const bool moved = previous.left != window.rect.left || previous.top != window.rect.top;
    if (sized) {
        queueEventMessage(window.handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    }
    if (moved) {
        queueEventMessage(window.handle, WM_MOVE, 0, MAKELPARAM(window.rect.left, window.rect.top));
    }
}

// A compositor may ignore a client's move (weston, sway and cage place X windows themselves) or
// change it (keeping the window on the screen) without the configure event an X window manager
// sends. So after a move the real place is read back, at most every placementCheckInterval, until
// placementCheckPeriod after the last move: a few round trips per move, never one per pass.
const long long placementCheckDelay = 20;
const long long placementCheckInterval = 40;
const long long placementCheckPeriod = 400;

void schedulePlacementCheck(WindowRecord& window) {
    const long long now = monotonicMilliseconds();
    if (window.nextPlacementCheck < now || now >= window.placementCheckUntil) {
        window.nextPlacementCheck = now + placementCheckDelay;
    }
    window.placementCheckUntil = now + placementCheckPeriod;
}

// The window's place and size as the server has them now; configure events older than the
// question are already part of the answer.
void readBackPlacement(WindowRecord& window) {
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    const unsigned long serial = NextRequest(display);
    if (!XGetGeometry(display, window.xWindow, &root, &x, &y, &width, &height, &border, &depth) ||
        !rootPositionOf(window, &x, &y)) {
        return;
    }
    window.placementSerial = serial;
    notePlacement(window, x, y, static_cast<int>(width), static_cast<int>(height));
}

}  // namespace

// Fixed size at a position the program chose, so a window manager neither resizes nor places it.
void setSizeHints(Window xWindow, const RECT& rect) {
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = USPosition | PPosition | USSize | PSize | PMinSize | PMaxSize | PWinGravity;
    hints->x = rootX(rect.left);
    hints->y = rootY(rect.top);
    hints->width = hints->min_width = hints->max_width = clientWidth(rect);
    hints->height = hints->min_height = hints->max_height = clientHeight(rect);
    hints->win_gravity = NorthWestGravity;
    XSetWMNormalHints(display, xWindow, hints);
    XFree(hints);
}

void setTitleAndHints(Window xWindow, const std::string& title) {
    XTextProperty name;
    char* latin1 = const_cast<char*>(title.c_str());
    XStringListToTextProperty(&latin1, 1, &name);
    XWMHints* wmHints = XAllocWMHints();
    wmHints->flags = InputHint | StateHint;
    wmHints->input = True;
    wmHints->initial_state = NormalState;
    XClassHint* classHint = XAllocClassHint();
    classHint->res_name = const_cast<char*>("tarnive");
    classHint->res_class = const_cast<char*>("Tarnive");
    XSetWMProperties(display, xWindow, &name, &name, nullptr, 0, nullptr, wmHints, classHint);
    XFree(name.value);
    XFree(wmHints);
    XFree(classHint);
    const std::string utf8Title = utf8FromLatin1(title);
    XChangeProperty(display, xWindow, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8Title.data()), static_cast<int>(utf8Title.size()));
}

WindowRecord* findWindow(HWND handle) {
    const auto entry = windows.find(handle);
    return entry == windows.end() ? nullptr : &entry->second;
}

WindowRecord* findWindowByX(Window xWindow) {
    for (auto& entry : windows) {
        if (entry.second.xWindow == xWindow) {
            return &entry.second;
        }
    }
    return nullptr;
}

WindowRecord* findWindowByFrame(Window frame) {
    for (auto& entry : windows) {
        if (entry.second.parent == frame && frame != rootWindow) {
            return &entry.second;
        }
    }
    return nullptr;
}

bool classHasWindows(const WindowClass* windowClass) {
    for (const auto& entry : windows) {
        if (entry.second.windowClass == windowClass) {
            return true;
        }
    }
    return false;
}

bool recreateXWindow(WindowRecord& window, Visual* visual, int depth) {
    const unsigned long firstSerial = beginErrorTrap();
    const Window previous = window.xWindow;
    const Colormap previousColormap = window.colormap;
    const bool defaultVisual = visual == DefaultVisual(display, DefaultScreen(display));
    window.colormap = defaultVisual ? None : XCreateColormap(display, rootWindow, visual, AllocNone);
    makeXWindow(window, visual, depth, defaultVisual ? DefaultColormap(display, DefaultScreen(display)) : window.colormap);
    XDestroyWindow(display, previous);
    if (previousColormap != None) {
        XFreeColormap(display, previousColormap);
    }
    const bool created = endErrorTrap(firstSerial);
    if (created && window.visible) {
        mapAndWait(window);
    }
    return created;
}

void applyCursorToAllWindows() {
    for (auto& entry : windows) {
        XDefineCursor(display, entry.second.xWindow, cursorForClass(entry.second.windowClass));
    }
    XFlush(display);
}

void noteConfigure(WindowRecord& window, const XConfigureEvent& event) {
    if (event.serial < window.placementSerial) {
        return;
    }
    int x = event.x;
    int y = event.y;
    // Synthetic events from a window manager carry root coordinates; real ones are relative to
    // the parent, which is the root unless the window sits in a manager's frame.
    if (!event.send_event && window.parent != rootWindow) {
        rootPositionOf(window, &x, &y);
    }
    notePlacement(window, x, y, event.width, event.height);
}

void noteReparent(WindowRecord& window, const XReparentEvent& event) {
    // A manager may place the window in its frame and send no configure event after: the real
    // event that came before the reparent was relative to the root, and no longer holds.
    window.parent = event.parent;
    if (window.parent != rootWindow) {
        // Some managers (weston's) move the frame later and tell the client nothing: follow the
        // frame's own configure events.
        XSelectInput(display, window.parent, StructureNotifyMask);
    }
    if (event.serial < window.placementSerial) {
        return;
    }
    int x = event.x;
    int y = event.y;
    if (window.parent != rootWindow) {
        rootPositionOf(window, &x, &y);
    }
    notePlacement(window, x, y, window.rect.right - window.rect.left, window.rect.bottom - window.rect.top);
}

void noteFrameConfigure(WindowRecord& window) {
    int x = 0;
    int y = 0;
    if (!rootPositionOf(window, &x, &y)) {
        return;
    }
    notePlacement(window, x, y, window.rect.right - window.rect.left, window.rect.bottom - window.rect.top);
}

void checkPlacements() {
    long long now = 0;
    for (auto& entry : windows) {
        WindowRecord& window = entry.second;
        if (window.placementCheckUntil == 0) {
            continue;
        }
        now = now != 0 ? now : monotonicMilliseconds();
        if (now >= window.nextPlacementCheck) {
            readBackPlacement(window);
            window.nextPlacementCheck = now + placementCheckInterval;
        }
        if (now >= window.placementCheckUntil) {
            window.placementCheckUntil = 0;
        }
    }
}

bool waitUntilMapped(WindowRecord& window) {
    // A manager may keep a new window unmapped (on another workspace, say): stop waiting then.
    const int patienceMilliseconds = 2000;
    const HWND handle = window.handle;
    for (int waited = 0; waited < patienceMilliseconds; waited += 10) {
        pumpEvents();
        WindowRecord* live = findWindow(handle);
        if (live == nullptr || live->mapped) {
            return live != nullptr;
        }
        waitForInput(10);
    }
    return false;
}

}  // namespace x11

using x11::WindowRecord;

HWND WINAPI CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND, HMENU, HINSTANCE, LPVOID) {
    if (HWND played = nullptr; x11::answersCall(fault_injection::opCreateWindowExA, [&] { return CreateWindowExA(0, className, windowName, style, x, y, width, height, nullptr, nullptr, nullptr, nullptr); }, &played)) return played;
    const x11::WindowClass* windowClass = class_table::find(className);
    if (windowClass == nullptr) {
        return nullptr;
    }
    const HWND handle = reinterpret_cast<HWND>(x11::nextHandle);
    x11::nextHandle += 0x10;
    WindowRecord& window = x11::windows[handle];
    window = WindowRecord{handle, 0, windowClass, style, windowName != nullptr ? windowName : "",
                          window_rect::at(x, y, width, height), 0, 0, false, false, false, 0, nullptr, None, nullptr, false, false};
    const int screen = DefaultScreen(x11::display);
    const unsigned long firstSerial = x11::beginErrorTrap();
    x11::makeXWindow(window, DefaultVisual(x11::display, screen), DefaultDepth(x11::display, screen),
                     DefaultColormap(x11::display, screen));
    if (!x11::endErrorTrap(firstSerial) || x11::callProcedure(window, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    x11::sendSizeAndMove(window, true, true);
    window.placeAsked = true;
    window.askedRect = window_rect::at(x, y, width, height);
    if (style & WS_VISIBLE) {
        ShowWindow(handle, SW_SHOW);
    }
    return handle;
}

BOOL WINAPI DestroyWindow(HWND handle) {
    if (BOOL played = FALSE; x11::answersCall(fault_injection::opDestroyWindow, [&] { return DestroyWindow(handle); }, &played)) return played;
    WindowRecord* window = x11::findWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    x11::callProcedure(*window, WM_DESTROY, 0, 0);
    x11::releaseScreenSaver(*window);
    x11::releaseWindowGl(*window);
    const unsigned long firstSerial = x11::beginErrorTrap();
    XDestroyWindow(x11::display, window->xWindow);
    if (window->colormap != None) {
        XFreeColormap(x11::display, window->colormap);
    }
    const bool destroyed = x11::endErrorTrap(firstSerial);
    x11::callProcedure(*window, WM_NCDESTROY, 0, 0);
    x11::windows.erase(handle);
    return destroyed ? TRUE : FALSE;
}

BOOL WINAPI ShowWindow(HWND handle, int showCommand) {
    WindowRecord* window = x11::findWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    const bool wasVisible = window->visible;
    const bool show = showCommand != SW_HIDE;
    if (show && !wasVisible) {
        window->visible = true;
        x11::callProcedure(*window, WM_SHOWWINDOW, TRUE, 0);
        x11::mapAndWait(*window);
        x11::askScreenSaver(*window);
    } else if (!show && wasVisible) {
        window->visible = false;
        x11::callProcedure(*window, WM_SHOWWINDOW, FALSE, 0);
        XWithdrawWindow(x11::display, window->xWindow, DefaultScreen(x11::display));
        XFlush(x11::display);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL WINAPI SetForegroundWindow(HWND handle) {
    WindowRecord* window = x11::findWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    XRaiseWindow(x11::display, window->xWindow);
    // Ask a window manager to activate it (source 1: an application).
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = window->xWindow;
    request.xclient.message_type = x11::atoms.netActiveWindow;
    request.xclient.format = 32;
    request.xclient.data.l[0] = 1;
    request.xclient.data.l[1] = CurrentTime;
    XSendEvent(x11::display, x11::rootWindow, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(x11::display);
    return TRUE;
}

HWND WINAPI SetFocus(HWND handle) {
    WindowRecord* window = x11::findWindow(handle);
    if (window == nullptr || !window->mapped) {
        return nullptr;
    }
    HWND previous = nullptr;
    for (const auto& entry : x11::windows) {
        if (entry.second.hasFocus) {
            previous = entry.first;
        }
    }
    // Without a window manager keys go to the window under the pointer: set the focus ourselves.
    const unsigned long firstSerial = x11::beginErrorTrap();
    XSetInputFocus(x11::display, window->xWindow, RevertToParent, CurrentTime);
    return x11::endErrorTrap(firstSerial) ? previous : nullptr;
}

BOOL WINAPI MoveWindow(HWND handle, int x, int y, int width, int height, BOOL) {
    WindowRecord* window = x11::findWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    const RECT previous = window->rect;
    window->rect = window_rect::at(x, y, width, height);
    window->placeAsked = true;
    window->askedRect = window->rect;
    const bool sized = (previous.right - previous.left) != width || (previous.bottom - previous.top) != height;
    const bool moved = previous.left != window->rect.left || previous.top != window->rect.top;
    const unsigned long firstSerial = x11::beginErrorTrap();
    if (sized) {
        x11::setSizeHints(window->xWindow, window->rect);
    }
    window->placementSerial = NextRequest(x11::display);
    XMoveResizeWindow(x11::display, window->xWindow, x11::rootX(window->rect.left), x11::rootY(window->rect.top), x11::clientWidth(window->rect),
                      x11::clientHeight(window->rect));
    const bool placed = x11::endErrorTrap(firstSerial);
    x11::schedulePlacementCheck(*window);
    x11::sendSizeAndMove(*window, sized, moved);
    return placed ? TRUE : FALSE;
}

BOOL WINAPI GetWindowRect(HWND handle, LPRECT rect) {
    if (BOOL played = FALSE; x11::answersWindowRect(handle, rect, &played)) return played;
    // Kept current from the server's configure events and our own moves: no round trip.
    const WindowRecord* window = x11::findWindow(handle);
    if (window == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = window->rect;
    return TRUE;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD, BOOL, DWORD) {
    // Any frame a window manager draws lies outside the X window: the outer rectangle is the client area.
    return rect != nullptr ? TRUE : FALSE;
}
