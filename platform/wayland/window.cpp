// The windows behind the handles: a wl_surface each, given an xdg_toplevel while it is shown,
// undecorated (client-side decorations, and none drawn), fixed in size. A native client is never
// told where its window is, so the place the program asked for (and MoveWindow's since) is kept as
// the window's place; the size is the one the compositor imposes, when it imposes one.
#include <cstdint>

#include "platform/common/window_rect.h"
#include "platform/wayland/wayland_layer.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace wayland {

namespace {

const char appId[] = "invalid.tarnive.tarnive";
// How long ShowWindow waits for the compositor's first configure of a new toplevel.
const int firstConfigurePatience = 5000;

std::map<HWND, WindowRecord> windows;
uintptr_t nextHandle = 0x10000;

int widthOf(const RECT& rect) { return static_cast<int>(rect.right - rect.left); }
int heightOf(const RECT& rect) { return static_cast<int>(rect.bottom - rect.top); }

void sendSizeAndMove(WindowRecord& window, bool sized, bool moved) {
    if (sized) {
        callProcedure(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(widthOf(window.rect), heightOf(window.rect)));
    }
    if (moved) {
        callProcedure(window, WM_MOVE, 0, MAKELPARAM(window.rect.left, window.rect.top));
    }
}

// A fixed size: tiling compositors float such a window rather than tile it.
void setSizeBounds(const WindowRecord& window) {
    const int width = widthOf(window.rect) > 0 ? widthOf(window.rect) : 1;
    const int height = heightOf(window.rect) > 0 ? heightOf(window.rect) : 1;
    xdg_toplevel_set_min_size(window.toplevel, width, height);
    xdg_toplevel_set_max_size(window.toplevel, width, height);
}

void toplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    WindowRecord* window = findWindow(static_cast<HWND>(data));
    if (window != nullptr) {
        window->pendingWidth = width;
        window->pendingHeight = height;
    }
}

void toplevelClose(void* data, xdg_toplevel*) {
    if (findWindow(static_cast<HWND>(data)) != nullptr) {
        queueEventMessage(static_cast<HWND>(data), WM_CLOSE, 0, 0);
    }
}

void toplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void toplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener toplevelListener = {toplevelConfigure, toplevelClose, toplevelBounds,
                                                toplevelCapabilities};

// The configure is complete: a size the compositor imposes becomes the window's, as a resized X
// window's does, with its WM_SIZE.
void surfaceConfigure(void* data, xdg_surface* shellSurface, uint32_t serial) {
    xdg_surface_ack_configure(shellSurface, serial);
    WindowRecord* window = findWindow(static_cast<HWND>(data));
    if (window == nullptr) {
        return;
    }
    window->configured = true;
    const int width = window->pendingWidth;
    const int height = window->pendingHeight;
    if (width > 0 && height > 0 && (width != widthOf(window->rect) || height != heightOf(window->rect))) {
        window->rect = window_rect::at(window->rect.left, window->rect.top, width, height);
        resizeWindowGl(*window);
        queueEventMessage(window->handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    }
}

const xdg_surface_listener surfaceListener = {surfaceConfigure};

void decorationConfigure(void*, zxdg_toplevel_decoration_v1*, uint32_t) {
    // Either mode is fine: client-side means none at all, as the program's popup window has.
}

const zxdg_toplevel_decoration_v1_listener decorationListener = {decorationConfigure};

void giveRole(WindowRecord& window) {
    window.configured = false;
    window.pendingWidth = 0;
    window.pendingHeight = 0;
    window.shellSurface = xdg_wm_base_get_xdg_surface(wmBase, window.surface);
    xdg_surface_add_listener(window.shellSurface, &surfaceListener, window.handle);
    window.toplevel = xdg_surface_get_toplevel(window.shellSurface);
    xdg_toplevel_add_listener(window.toplevel, &toplevelListener, window.handle);
    xdg_toplevel_set_app_id(window.toplevel, appId);
    xdg_toplevel_set_title(window.toplevel, window.title.c_str());
    setSizeBounds(window);
    if (decorationManager != nullptr) {
        window.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(decorationManager, window.toplevel);
        zxdg_toplevel_decoration_v1_add_listener(window.decoration, &decorationListener, nullptr);
        zxdg_toplevel_decoration_v1_set_mode(window.decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
    }
    // The first commit carries no buffer: the compositor answers with the first configure, and only
    // after its acknowledgement may a frame be attached.
    wl_surface_commit(window.surface);
    flush();
    const long long until = monotonicMilliseconds() + firstConfigurePatience;
    const HWND handle = window.handle;
    for (WindowRecord* record = &window; record != nullptr && !record->configured; record = findWindow(handle)) {
        const long long left = until - monotonicMilliseconds();
        if (left <= 0) {
            break;
        }
        waitForEvents(static_cast<int>(left));
    }
}

void takeRole(WindowRecord& window) {
    forgetFrameCallback(window);
    if (window.decoration != nullptr) {
        zxdg_toplevel_decoration_v1_destroy(window.decoration);
        window.decoration = nullptr;
    }
    if (window.toplevel != nullptr) {
        xdg_toplevel_destroy(window.toplevel);
        window.toplevel = nullptr;
    }
    if (window.shellSurface != nullptr) {
        xdg_surface_destroy(window.shellSurface);
        window.shellSurface = nullptr;
    }
    window.configured = false;
    // Unmapped: a later show begins again with a buffer-less commit.
    wl_surface_attach(window.surface, nullptr, 0, 0);
    wl_surface_commit(window.surface);
    flush();
}

}  // namespace

std::map<HWND, WindowRecord>& windowRecords() { return windows; }

WindowRecord* findWindow(HWND handle) {
    const auto entry = windows.find(handle);
    return entry == windows.end() ? nullptr : &entry->second;
}

WindowRecord* findWindowBySurface(wl_surface* surface) {
    for (auto& entry : windows) {
        if (entry.second.surface == surface && surface != nullptr) {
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

BOOL unregisterClass(LPCSTR className, HINSTANCE instance) {
    return class_table::remove(className, instance, classHasWindows) ? TRUE : FALSE;
}

LRESULT callProcedure(WindowRecord& window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The procedure may destroy the window: take what the call needs before making it.
    const WNDPROC procedure = window.windowClass->procedure;
    const HWND handle = window.handle;
    return procedure(handle, message, wParam, lParam);
}

BOOL adjustWindowRect(LPRECT rect, DWORD, BOOL, DWORD) {
    // No decorations are drawn: the outer rectangle is the client area.
    return rect != nullptr ? TRUE : FALSE;
}

HWND createWindow(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height, HWND,
                  HMENU, HINSTANCE, LPVOID) {
    const WindowClass* windowClass = class_table::find(className);
    if (windowClass == nullptr) {
        return nullptr;
    }
    wl_surface* surface = wl_compositor_create_surface(compositor);
    if (surface == nullptr) {
        return nullptr;
    }
    const HWND handle = reinterpret_cast<HWND>(nextHandle);
    nextHandle += 0x10;
    WindowRecord& window = windows[handle];
    window = WindowRecord{handle,  windowClass, style,   windowName != nullptr ? windowName : "",
                          window_rect::at(x, y, width, height),
                          false,   false,       false,   0,
                          0,       0,           nullptr, surface,
                          nullptr, nullptr,     nullptr, nullptr,
                          nullptr, nullptr};
    surfaceCreated(window);
    if (callProcedure(window, WM_CREATE, 0, 0) == -1) {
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
    window = findWindow(handle);
    if (window == nullptr) {
        return TRUE;
    }
    forgetWindowInput(*window);
    surfaceGoing(*window);
    releaseWindowGl(*window);
    forgetFrameCallback(*window);
    // With the keyboard on it, its surface may stay a moment for the focus's handover.
    if (!handOverFocus(*window)) {
        if (window->shellSurface != nullptr) {
            takeRole(*window);
        }
        wl_surface_destroy(window->surface);
        window->surface = nullptr;
    }
    flush();
    callProcedure(*window, WM_NCDESTROY, 0, 0);
    forgetEventMessages(handle);
    windows.erase(handle);
    return TRUE;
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
        window = findWindow(handle);
        if (window != nullptr && window->shellSurface == nullptr) {
            giveRole(*window);
            noteWindowShown(*window);
        }
    } else if (!show && wasVisible) {
        window->visible = false;
        callProcedure(*window, WM_SHOWWINDOW, FALSE, 0);
        window = findWindow(handle);
        if (window != nullptr && window->shellSurface != nullptr) {
            takeRole(*window);
        }
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL setForegroundWindow(HWND handle) {
    // A client cannot raise or activate itself on Wayland: the compositor decides (a new
    // toplevel is normally given the focus).
    return findWindow(handle) != nullptr ? TRUE : FALSE;
}

HWND setFocus(HWND handle) {
    WindowRecord* window = findWindow(handle);
    if (window == nullptr || !window->visible) {
        return nullptr;
    }
    HWND previous = nullptr;
    for (const auto& entry : windows) {
        if (entry.second.hasFocus) {
            previous = entry.first;
        }
    }
    return previous;
}

BOOL moveWindow(HWND handle, int x, int y, int width, int height, BOOL) {
    WindowRecord* window = findWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    const RECT previous = window->rect;
    window->rect = window_rect::at(x, y, width, height);
    const bool sized = widthOf(previous) != width || heightOf(previous) != height;
    const bool moved = previous.left != window->rect.left || previous.top != window->rect.top;
    if (sized) {
        resizeWindowGl(*window);
        if (window->toplevel != nullptr) {
            setSizeBounds(*window);
            wl_surface_commit(window->surface);
            flush();
        }
    }
    sendSizeAndMove(*window, sized, moved);
    return TRUE;
}

BOOL windowRect(HWND handle, LPRECT rect) {
    const WindowRecord* window = findWindow(handle);
    if (window == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = window->rect;
    // The program asks for its window's place once a pass: a kept surface's bound is checked there.
    settleHandover();
    return TRUE;
}

void defaultSystemCommand(HWND, WPARAM) {
    // The screen saver's and power commands are the face's to note; the compositor has nothing to
    // be told for any of them.
}

}  // namespace wayland
