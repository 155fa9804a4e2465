// The screen and the program's module in the simulated desktop.
#include "platform/sim/sim_state.h"

using namespace sim;

// A change after the first GetSystemMetrics call reaches the program, but a running recording
// keeps the size it noted first.
void sim::setScreen(int width, int height) {
    desktop().screenWidth = width;
    desktop().screenHeight = height;
}

int WINAPI GetSystemMetrics(int index) {
    enter(opGetSystemMetrics);
    int value = 0;
    if (index == SM_CXSCREEN) {
        value = desktop().screenWidth;
    } else if (index == SM_CYSCREEN) {
        value = desktop().screenHeight;
    }
    // Both sides are noted whichever index was asked, because noteScreen takes only the first
    // answer and needs the whole size then.
    demo_recording::noteScreen(desktop().screenWidth, desktop().screenHeight);
    trace("GetSystemMetrics(%d) -> %d", index, value);
    return value;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    const bool fails = enter(opGetModuleHandleA);
    // The program's own module is the only one here.
    HMODULE module = (fails || moduleName != nullptr) ? nullptr : reinterpret_cast<HMODULE>(0x400000);
    trace("GetModuleHandleA(%s) -> %p", moduleName != nullptr ? moduleName : "null", static_cast<void*>(module));
    return module;
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    const bool fails = enter(opLoadIconA);
    // Only a null instance gives an icon. The low 16 bits of the name, a resource number, are
    // added to a base: 0x7f00 gives 0x17f00. The base keeps the handle from being null even for
    // number 0.
    HICON icon = (fails || instance != nullptr) ? nullptr : reinterpret_cast<HICON>(0x10000 + (reinterpret_cast<uintptr_t>(name) & 0xffff));
    trace("LoadIconA(%p, %u) -> %p", static_cast<void*>(instance), static_cast<unsigned>(reinterpret_cast<uintptr_t>(name) & 0xffff), static_cast<void*>(icon));
    return icon;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    const bool fails = enter(opLoadCursorA);
    // The separate base puts cursors at 0x20000 to 0x2ffff, so no cursor handle equals an icon's.
    HCURSOR cursor = (fails || instance != nullptr) ? nullptr : reinterpret_cast<HCURSOR>(0x20000 + (reinterpret_cast<uintptr_t>(name) & 0xffff));
    trace("LoadCursorA(%p, %u) -> %p", static_cast<void*>(instance), static_cast<unsigned>(reinterpret_cast<uintptr_t>(name) & 0xffff), static_cast<void*>(cursor));
    return cursor;
}
