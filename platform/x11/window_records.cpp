// The windows behind the handles: one record each, found by handle, by X window or by the frame a
// window manager put it in.
#include <cstdint>

#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

std::map<HWND, WindowRecord> windows;
uintptr_t nextHandle = 0x10000;

}  // namespace

std::map<HWND, WindowRecord>& windowRecords() { return windows; }

WindowRecord& addWindowRecord(const WindowClass* windowClass, DWORD style, const char* title, const RECT& rect) {
    const HWND handle = reinterpret_cast<HWND>(nextHandle);
    nextHandle += 0x10;
    WindowRecord& window = windows[handle];
    window = WindowRecord{handle,  0,     windowClass, style, title != nullptr ? title : "", rect, 0, 0, false,
                          false,   false, 0,           nullptr, None, nullptr};
    return window;
}

void forgetWindowRecord(HWND handle) { windows.erase(handle); }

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

WindowRecord* newestWindow() {
    // Handles only grow, so the last in handle order was made last.
    return windows.empty() ? nullptr : &windows.rbegin()->second;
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

}  // namespace x11
