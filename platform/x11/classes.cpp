// The module handle, the stock icon and pointer, and the window-class table.
#include <strings.h>

#include <list>

#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

// A list keeps every record at one address, so windows can point at their class.
std::list<WindowClass> classes;

// Distinct addresses standing for the program's module and the stock resources.
char programModule;
char stockIcon;
char stockArrow;

std::list<WindowClass>::iterator classNamed(LPCSTR name) {
    for (auto entry = classes.begin(); entry != classes.end(); ++entry) {
        // Class names compare without regard to case, as on the original platform.
        if (strcasecmp(entry->name.c_str(), name) == 0) {
            return entry;
        }
    }
    return classes.end();
}

}  // namespace

const WindowClass* findClass(LPCSTR name) {
    if (name == nullptr) {
        return nullptr;
    }
    const auto entry = classNamed(name);
    return entry == classes.end() ? nullptr : &*entry;
}

}  // namespace x11

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    return moduleName == nullptr ? reinterpret_cast<HMODULE>(&x11::programModule) : nullptr;
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    return (instance == nullptr && name == IDI_WINLOGO) ? reinterpret_cast<HICON>(&x11::stockIcon) : nullptr;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    return (instance == nullptr && name == IDC_ARROW) ? reinterpret_cast<HCURSOR>(&x11::stockArrow) : nullptr;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr ||
        x11::findClass(windowClass->lpszClassName) != nullptr) {
        return 0;
    }
    x11::classes.push_back(x11::WindowClass{windowClass->lpszClassName, windowClass->lpfnWndProc,
                                            windowClass->hInstance, windowClass->hCursor});
    // Atoms of registered classes lie in 0xC000..0xFFFF; they cycle so that 0 (failure) never comes.
    static unsigned registrations = 0;
    return static_cast<ATOM>(0xC000u + (registrations++ % 0x4000u));
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    if (className == nullptr) {
        return FALSE;
    }
    const auto entry = x11::classNamed(className);
    if (entry == x11::classes.end() || entry->instance != instance || x11::classHasWindows(&*entry)) {
        return FALSE;
    }
    x11::classes.erase(entry);
    return TRUE;
}
