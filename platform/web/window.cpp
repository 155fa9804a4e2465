// Windows on the page: each is one canvas, absolutely placed on the stage that covers the viewport.
// Created hidden at the asked rectangle and sent its creation, size and move messages before the
// call returns; shown, moved and destroyed with its canvas.
#include "platform/common/window_rect.h"
#include "platform/web/page.h"
#include "platform/web/web_layer.h"

namespace web {

static std::vector<WindowRecord> windows;  // handle n is index n - 1
static int activeWindow = 0;

WindowRecord* liveWindow(HWND window) {
    const int number = windowNumberOf(window);
    if (number < 1 || number > static_cast<int>(windows.size()) || !windows[number - 1].alive) {
        return nullptr;
    }
    return &windows[number - 1];
}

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

}  // namespace web

using namespace web;

HWND WINAPI CreateWindowExA(DWORD, LPCSTR className, LPCSTR, DWORD style, int x, int y, int width, int height,
                            HWND, HMENU, HINSTANCE, LPVOID) {
    const bool fails = enter(fault_injection::opCreateWindowExA);
    const class_table::WindowClass* windowClass = class_table::find(className);
    if (fails || windowClass == nullptr || width < 0 || height < 0) {
        return nullptr;
    }
    WindowRecord record = {};
    record.alive = true;
    record.windowClass = windowClass;
    record.rect = window_rect::at(x, y, width, height);
    windows.push_back(record);
    const int number = static_cast<int>(windows.size());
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

BOOL WINAPI ShowWindow(HWND window, int showCommand) {
    enter(fault_injection::opShowWindow);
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
        askScreenSaver(window);
    }
    return wasVisible;
}

// The page is the whole system: the front and the keyboard focus are the page's, so these only
// make the window the active one.
BOOL WINAPI SetForegroundWindow(HWND window) {
    enter(fault_injection::opSetForegroundWindow);
    if (liveWindow(window) == nullptr) {
        return FALSE;
    }
    activate(windowNumberOf(window));
    return TRUE;
}

HWND WINAPI SetFocus(HWND window) {
    enter(fault_injection::opSetFocus);
    if (liveWindow(window) == nullptr) {
        return nullptr;
    }
    const int previous = activeWindow;
    activate(windowNumberOf(window));
    return windowHandleOf(previous);
}

BOOL WINAPI DestroyWindow(HWND window) {
    const bool fails = enter(fault_injection::opDestroyWindow);
    if (fails || liveWindow(window) == nullptr) {
        return FALSE;
    }
    const int number = windowNumberOf(window);
    if (activeWindow == number) {
        sendToWindow(window, WM_ACTIVATE, WA_INACTIVE, 0);
        activeWindow = 0;
    }
    sendToWindow(window, WM_DESTROY, 0, 0);
    sendToWindow(window, WM_NCDESTROY, 0, 0);
    WindowRecord& record = windows[number - 1];  // the procedure may have created windows meanwhile
    releaseScreenSaver(record);
    record.alive = false;
    tarnive_canvas_destroy(number);
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    enter(fault_injection::opMoveWindow);
    WindowRecord* record = liveWindow(window);
    if (record == nullptr || width < 0 || height < 0) {
        return FALSE;
    }
    record->rect = window_rect::at(x, y, width, height);
    tarnive_canvas_place(windowNumberOf(window), x, y, width, height);
    sendSizeAndMove(window, record->rect);
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
    enter(fault_injection::opGetWindowRect);
    const WindowRecord* record = liveWindow(window);
    if (record == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = record->rect;
    return TRUE;
}

// The default handling: a close request destroys the window, the close command asks for it; the
// screen-saver and power commands are allowed (nothing keeps the screen awake).
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM) {
    enter(fault_injection::opDefWindowProcA);
    if (message == WM_CLOSE) {
        DestroyWindow(window);
    } else if (message == WM_SYSCOMMAND) {
        const WPARAM command = wParam & 0xFFF0;
        if (command == SC_CLOSE) {
            sendToWindow(window, WM_CLOSE, 0, 0);
        } else {
            noteDefaultSystemCommand(window, command);
        }
    }
    return 0;
}
