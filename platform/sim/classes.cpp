// Window classes in the simulated desktop: a name registers once, and unregisters only when it
// is registered and has no live window.
#include <strings.h>

#include "platform/sim/sim_state.h"

using namespace sim;

static int findClass(LPCSTR name) {
    std::vector<ClassRecord>& classes = desktop().classes;
    for (size_t index = 0; index < classes.size(); ++index) {
        // Class names compare without regard to case, as on the original platform.
        if (classes[index].registered && strcasecmp(classes[index].name.c_str(), name) == 0) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

static bool classHasWindows(int classIndex) {
    for (const WindowRecord& window : desktop().windows) {
        if (window.alive && window.classIndex == classIndex) {
            return true;
        }
    }
    return false;
}

int sim::classIndexOf(LPCSTR name) { return name != nullptr ? findClass(name) : -1; }

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
    const bool fails = enter(opRegisterClassA);
    const char* name = (windowClass != nullptr) ? windowClass->lpszClassName : nullptr;
    ATOM atom = 0;
    if (!fails && name != nullptr && windowClass->lpfnWndProc != nullptr && findClass(name) < 0) {
        desktop().classes.push_back(ClassRecord{name, windowClass->lpfnWndProc, windowClass->hInstance, true});
        atom = static_cast<ATOM>(0xC000 + desktop().classes.size());
    }
    trace("RegisterClassA(\"%s\", style 0x%x) -> %u", name != nullptr ? name : "", windowClass != nullptr ? windowClass->style : 0u, atom);
    return atom;
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    const bool fails = enter(opUnregisterClassA);
    const int index = classIndexOf(className);
    BOOL result = FALSE;
    if (!fails && index >= 0 && desktop().classes[index].instance == instance && !classHasWindows(index)) {
        desktop().classes[index].registered = false;
        result = TRUE;
    }
    trace("UnregisterClassA(\"%s\") -> %d", className != nullptr ? className : "", result);
    return result;
}
