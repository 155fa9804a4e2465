// Window classes in the simulated desktop: the shared class table, traced and open to faults.
#include "platform/common/class_table.h"
#include "platform/sim/sim_state.h"

using namespace sim;

static bool classHasWindows(const class_table::WindowClass* windowClass) {
    for (const WindowRecord& window : desktop().windows) {
        if (window.alive && window.windowClass == windowClass) {
            return true;
        }
    }
    return false;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
    const bool fails = enter(opRegisterClassA);
    const char* name = (windowClass != nullptr) ? windowClass->lpszClassName : nullptr;
    const ATOM atom = fails ? 0 : class_table::add(windowClass);
    trace("RegisterClassA(\"%s\", style 0x%x) -> %u", name != nullptr ? name : "", windowClass != nullptr ? windowClass->style : 0u, atom);
    return atom;
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    const bool fails = enter(opUnregisterClassA);
    const BOOL result = (!fails && class_table::remove(className, instance, classHasWindows)) ? TRUE : FALSE;
    trace("UnregisterClassA(\"%s\") -> %d", className != nullptr ? className : "", result);
    return result;
}
