// The screen and the program's module in the simulated desktop.
#include "platform/sim/sim_state.h"

using namespace sim;

// Changes only the numbers screenMetric answers from then on; no window is moved or told.
void sim::setScreen(int width, int height) {
    desktop().screenWidth = width;
    desktop().screenHeight = height;
}

int sim::screenMetric(int index) {
    if (index == SM_CXSCREEN) {
        return desktop().screenWidth;
    }
    return index == SM_CYSCREEN ? desktop().screenHeight : 0;
}

HMODULE sim::moduleHandle(LPCSTR moduleName) {
    // The program's own module is the only one here.
    HMODULE module = (moduleName != nullptr) ? nullptr : reinterpret_cast<HMODULE>(0x400000);
    line("GetModuleHandleA(%s) -> %p", moduleName != nullptr ? moduleName : "null", static_cast<void*>(module));
    return module;
}

HICON sim::loadIcon(HINSTANCE instance, LPCSTR name) {
    // The handle is built from the low 16 bits of the name. Icons fall in 0x10000 to 0x1ffff and
    // pointers in 0x20000 to 0x2ffff, so the two kinds never share a value: IDI_WINLOGO (32517,
    // 0x7f05) gives 0x17f05.
    HICON icon = (instance != nullptr) ? nullptr : reinterpret_cast<HICON>(0x10000 + (reinterpret_cast<uintptr_t>(name) & 0xffff));
    line("LoadIconA(%p, %u) -> %p", static_cast<void*>(instance), static_cast<unsigned>(reinterpret_cast<uintptr_t>(name) & 0xffff), static_cast<void*>(icon));
    return icon;
}

// Any name is answered while the instance is null, not just the arrow; IDC_ARROW (32512, 0x7f00)
// gives 0x27f00.
HCURSOR sim::loadCursor(HINSTANCE instance, LPCSTR name) {
    HCURSOR cursor = (instance != nullptr) ? nullptr : reinterpret_cast<HCURSOR>(0x20000 + (reinterpret_cast<uintptr_t>(name) & 0xffff));
    line("LoadCursorA(%p, %u) -> %p", static_cast<void*>(instance), static_cast<unsigned>(reinterpret_cast<uintptr_t>(name) & 0xffff), static_cast<void*>(cursor));
    return cursor;
}
