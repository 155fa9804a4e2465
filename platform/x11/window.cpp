// The table's window functions: an X window behind each handle, placed exactly, without
// decorations, fixed in size.
#include "platform/common/window_rect.h"
#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

void sendSizeAndMove(WindowRecord& window, bool sized, bool moved) {
    if (sized) {
        callProcedure(window, WM_SIZE, SIZE_RESTORED,
                      MAKELPARAM(window.rect.right - window.rect.left, window.rect.bottom - window.rect.top));
    }
    if (moved) {
        callProcedure(window, WM_MOVE, 0, MAKELPARAM(window.rect.left, window.rect.top));
    }
}

}  // namespace

BOOL adjustWindowRect(LPRECT rect, DWORD, BOOL, DWORD) {
    // Any frame a window manager draws lies outside the X window: the outer rectangle is the client area.
    return rect != nullptr ? TRUE : FALSE;
}

HWND createWindow(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height, HWND,
                  HMENU, HINSTANCE, LPVOID) {
    const WindowClass* windowClass = class_table::find(className);
    if (windowClass == nullptr) {
        return nullptr;
    }
    WindowRecord& window = addWindowRecord(windowClass, style, windowName, window_rect::at(x, y, width, height));
    const HWND handle = window.handle;
    const int screen = DefaultScreen(display);
    const unsigned long firstSerial = beginErrorTrap();
    makeXWindow(window, DefaultVisual(display, screen), DefaultDepth(display, screen), DefaultColormap(display, screen));
    if (!endErrorTrap(firstSerial) || callProcedure(window, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    sendSizeAndMove(window, true, true);
    if (style & WS_VISIBLE) {
        ShowWindow(handle, SW_SHOW);
    }
    return handle;
}

BOOL destroyWindow(HWND handle) {
    WindowRecord* window = findWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    callProcedure(*window, WM_DESTROY, 0, 0);
    releaseWindowGl(*window);
    const unsigned long firstSerial = beginErrorTrap();
    // A focused window's picture stays until the next window has the focus (kept_windows.cpp).
    if (!keepWhileFocused(*window)) {
        XDestroyWindow(display, window->xWindow);
        if (window->colormap != None) {
            XFreeColormap(display, window->colormap);
        }
    }
    const bool destroyed = endErrorTrap(firstSerial);
    callProcedure(*window, WM_NCDESTROY, 0, 0);
    forgetWindowRecord(handle);
    return destroyed ? TRUE : FALSE;
}

BOOL showWindow(HWND handle, int showCommand) {
    WindowRecord* window = findWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    const bool wasVisible = window->visible;
    const bool show = showCommand != SW_HIDE;
    if (show && !wasVisible) {
        window->visible = true;
        callProcedure(*window, WM_SHOWWINDOW, TRUE, 0);
        mapAndWait(*window);
    } else if (!show && wasVisible) {
        window->visible = false;
        callProcedure(*window, WM_SHOWWINDOW, FALSE, 0);
        XWithdrawWindow(display, window->xWindow, DefaultScreen(display));
        XFlush(display);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL setForegroundWindow(HWND handle) {
    WindowRecord* window = findWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    askToActivate(window->xWindow);
    return TRUE;
}

void askToActivate(Window xWindow) {
    XRaiseWindow(display, xWindow);
    // Ask a window manager to activate it (source 1: an application).
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = xWindow;
    request.xclient.message_type = atoms.netActiveWindow;
    request.xclient.format = 32;
    request.xclient.data.l[0] = 1;
    request.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, rootWindow, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);
}

HWND setFocus(HWND handle) {
    WindowRecord* window = findWindow(handle);
    if (window == nullptr || !window->mapped) {
        return nullptr;
    }
    HWND previous = nullptr;
    for (const auto& entry : windowRecords()) {
        if (entry.second.hasFocus) {
            previous = entry.first;
        }
    }
    // Without a window manager keys go to the window under the pointer: set the focus ourselves.
    const unsigned long firstSerial = beginErrorTrap();
    XSetInputFocus(display, window->xWindow, RevertToParent, CurrentTime);
    return endErrorTrap(firstSerial) ? previous : nullptr;
}

BOOL moveWindow(HWND handle, int x, int y, int width, int height, BOOL) {
    WindowRecord* window = findWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    const RECT previous = window->rect;
    window->rect = window_rect::at(x, y, width, height);
    const bool sized = (previous.right - previous.left) != width || (previous.bottom - previous.top) != height;
    const bool moved = previous.left != window->rect.left || previous.top != window->rect.top;
    const unsigned long firstSerial = beginErrorTrap();
    if (sized) {
        setSizeHints(window->xWindow, window->rect);
    }
    window->placementSerial = NextRequest(display);
    XMoveResizeWindow(display, window->xWindow, rootX(window->rect.left), rootY(window->rect.top),
                      clientWidth(window->rect), clientHeight(window->rect));
    const bool placed = endErrorTrap(firstSerial);
    schedulePlacementCheck(*window);
    sendSizeAndMove(*window, sized, moved);
    return placed ? TRUE : FALSE;
}

BOOL windowRect(HWND handle, LPRECT rect) {
    // Kept current from the server's configure events and our own moves: no round trip.
    const WindowRecord* window = findWindow(handle);
    if (window == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = window->rect;
    return TRUE;
}

void defaultSystemCommand(HWND, WPARAM) {
    // The screen saver's and power commands are the face's to note (it lets the saver start);
    // X has nothing of its own to do for any of them.
}

}  // namespace x11
