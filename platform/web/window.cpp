// Windows on the page: each is one canvas, absolutely placed on the stage that covers the viewport.
// Created hidden at the asked rectangle and sent its creation, size and move messages before the
// call returns; shown, moved and destroyed with its canvas.
#include "platform/common/window_rect.h"
#include "platform/web/page.h"
#include "platform/web/web_layer.h"

namespace web {

static std::vector<WindowRecord> windows;  // handle n is index n - 1
static int activeWindow = 0;

WindowRecord* liveWindow(HWND window) { return handle_table::live(windows, window); }

bool classHasWindows(const class_table::WindowClass* windowClass) {
    for (const WindowRecord& window : windows) {
        if (window.alive && window.windowClass == windowClass) {
            return true;
        }
    }
    return false;
}

LRESULT sendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = liveWindow(window);
    return record == nullptr ? 0 : record->windowClass->procedure(window, message, wParam, lParam);
}

static void sendSizeAndMove(HWND window, RECT rect) {
    sendToWindow(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rect.right - rect.left, rect.bottom - rect.top));
    sendToWindow(window, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
}

static void activate(int number) {
    if (activeWindow == number) {
        return;
    }
    if (activeWindow != 0) {
        sendToWindow(windowHandleOf(activeWindow), WM_ACTIVATE, WA_INACTIVE, 0);
    }
    activeWindow = number;
    sendToWindow(windowHandleOf(number), WM_ACTIVATE, WA_ACTIVE, 0);
}

HWND createWindow(DWORD, LPCSTR className, LPCSTR, DWORD style, int x, int y, int width, int height, HWND, HMENU,
                  HINSTANCE, LPVOID) {
    const class_table::WindowClass* windowClass = class_table::find(className);
    if (windowClass == nullptr || width < 0 || height < 0) {
        return nullptr;
    }
    WindowRecord record = {};
    record.alive = true;
    record.windowClass = windowClass;
    record.rect = window_rect::at(x, y, width, height);
    const int number = handle_table::add(windows, record);
    const HWND window = windowHandleOf(number);
    tarnive_canvas_create(number, x, y, width, height);
    // A procedure that answers -1 to its creation message refuses the window.
    if (sendToWindow(window, WM_CREATE, 0, 0) == -1) {
        windows[number - 1].alive = false;
        tarnive_canvas_destroy(number);
        return nullptr;
    }
    sendSizeAndMove(window, windows[number - 1].rect);
    if (style & WS_VISIBLE) {
        ShowWindow(window, SW_SHOW);
    }
    return window;
}

BOOL showWindow(HWND window, int showCommand) {
    WindowRecord* record = liveWindow(window);
    if (record == nullptr) {
        return FALSE;
    }
    const BOOL wasVisible = record->visible ? TRUE : FALSE;
    const bool show = showCommand != SW_HIDE;
    if (show != record->visible) {
        record->visible = show;
        tarnive_canvas_show(windowNumberOf(window), show ? 1 : 0);
        sendToWindow(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    }
    if (show) {
        activate(windowNumberOf(window));
    }
    return wasVisible;
}

// The page is the whole system: the front and the keyboard focus are the page's, so these only
// make the window the active one.
BOOL setForegroundWindow(HWND window) {
    if (liveWindow(window) == nullptr) {
        return FALSE;
    }
    activate(windowNumberOf(window));
    return TRUE;
}

HWND setFocus(HWND window) {
    if (liveWindow(window) == nullptr) {
        return nullptr;
    }
    const int previous = activeWindow;
    activate(windowNumberOf(window));
    return windowHandleOf(previous);
}

BOOL destroyWindow(HWND window) {
    if (liveWindow(window) == nullptr) {
        return FALSE;
    }
    const int number = windowNumberOf(window);
    if (activeWindow == number) {
        sendToWindow(window, WM_ACTIVATE, WA_INACTIVE, 0);
        activeWindow = 0;
    }
    sendToWindow(window, WM_DESTROY, 0, 0);
    sendToWindow(window, WM_NCDESTROY, 0, 0);
    windows[number - 1].alive = false;  // by index: the procedure may have created windows meanwhile
    tarnive_canvas_destroy(number);
    return TRUE;
}

BOOL moveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    WindowRecord* record = liveWindow(window);
    if (record == nullptr || width < 0 || height < 0) {
        return FALSE;
    }
    record->rect = window_rect::at(x, y, width, height);
    tarnive_canvas_place(windowNumberOf(window), x, y, width, height);
    sendSizeAndMove(window, record->rect);
    return TRUE;
}

BOOL windowRect(HWND window, LPRECT rect) {
    const WindowRecord* record = liveWindow(window);
    if (record == nullptr) {
        return FALSE;
    }
    *rect = record->rect;
    return TRUE;
}

}  // namespace web
