// The screen and the program's module on the page: the screen is the browser's viewport, in CSS
// pixels, read afresh on each call (the page may be resized at any time).
#include "platform/web/page.h"
#include "platform/web/web_layer.h"

using namespace web;

int WINAPI GetSystemMetrics(int index) {
    enter(fault_injection::opGetSystemMetrics);
    if (index == SM_CXSCREEN) {
        return tarnive_viewport_width();
    }
    if (index == SM_CYSCREEN) {
        return tarnive_viewport_height();
    }
    return 0;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    const bool fails = enter(fault_injection::opGetModuleHandleA);
    // The program's own module is the only one here.
    return (fails || moduleName != nullptr) ? nullptr : reinterpret_cast<HMODULE>(0x400000);
}

// Stock icons and pointers are tokens: the page shows no icon, and the pointer is the page's own.
static uintptr_t stockToken(uintptr_t base, LPCSTR name) { return base + (reinterpret_cast<uintptr_t>(name) & 0xffff); }

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    const bool fails = enter(fault_injection::opLoadIconA);
    return (fails || instance != nullptr) ? nullptr : reinterpret_cast<HICON>(stockToken(0x10000, name));
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    const bool fails = enter(fault_injection::opLoadCursorA);
    return (fails || instance != nullptr) ? nullptr : reinterpret_cast<HCURSOR>(stockToken(0x20000, name));
}

BOOL WINAPI AdjustWindowRectEx(LPRECT, DWORD, BOOL, DWORD) {
    enter(fault_injection::opAdjustWindowRectEx);
    // A canvas has no frame: the outer rectangle is the client area.
    return TRUE;
}
