// The screen and the program's module on the page: the screen is the browser's viewport, in CSS
// pixels, read afresh on each call (the page may be resized at any time).
#include "platform/web/page.h"
#include "platform/web/web_layer.h"

int web::screenMetric(int index) {
    if (index == SM_CXSCREEN) {
        return tarnive_viewport_width();
    }
    return index == SM_CYSCREEN ? tarnive_viewport_height() : 0;
}

HMODULE web::moduleHandle(LPCSTR moduleName) {
    // The program's own module is the only one here.
    return moduleName != nullptr ? nullptr : reinterpret_cast<HMODULE>(0x400000);
}

// Stock icons and pointers are tokens: the page shows no icon, and the pointer is the page's own.
static uintptr_t stockToken(uintptr_t base, LPCSTR name) { return base + (reinterpret_cast<uintptr_t>(name) & 0xffff); }

HICON web::loadIcon(HINSTANCE instance, LPCSTR name) {
    return instance != nullptr ? nullptr : reinterpret_cast<HICON>(stockToken(0x10000, name));
}

HCURSOR web::loadCursor(HINSTANCE instance, LPCSTR name) {
    return instance != nullptr ? nullptr : reinterpret_cast<HCURSOR>(stockToken(0x20000, name));
}

// A canvas has no frame: the outer rectangle is the client area.
BOOL web::adjustWindowRect(LPRECT, DWORD, BOOL, DWORD) { return TRUE; }
