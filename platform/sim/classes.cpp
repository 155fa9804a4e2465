// Window classes in the simulated desktop: the shared class table, traced.
#include <strings.h>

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

// The classes registered and not yet unregistered, so that a reset can take them out again.
struct Registration {
    std::string name;
    HINSTANCE instance;
};
static std::vector<Registration> registrations;

static bool noWindows(const class_table::WindowClass*) { return false; }

void sim::resetClasses() {
    for (const Registration& registration : registrations) {
        class_table::remove(registration.name.c_str(), registration.instance, noWindows);
    }
    registrations.clear();
}

// Class names compare without regard to case, as in the class table.
static void forgetRegistration(LPCSTR className) {
    for (auto entry = registrations.begin(); entry != registrations.end(); ++entry) {
        if (strcasecmp(entry->name.c_str(), className) == 0) {
            registrations.erase(entry);
            return;
        }
    }
}

ATOM sim::registerClass(const WNDCLASSA* windowClass) {
    const char* name = (windowClass != nullptr) ? windowClass->lpszClassName : nullptr;
    const ATOM atom = class_table::add(windowClass);
    if (atom != 0) {
        registrations.push_back(Registration{name, windowClass->hInstance});
    }
    line("RegisterClassA(\"%s\", style 0x%x) -> %u", name != nullptr ? name : "", windowClass != nullptr ? windowClass->style : 0u, atom);
    return atom;
}

BOOL sim::unregisterClass(LPCSTR className, HINSTANCE instance) {
    const BOOL result = (class_table::remove(className, instance, classHasWindows)) ? TRUE : FALSE;
    if (result) {
        forgetRegistration(className);
    }
    line("UnregisterClassA(\"%s\") -> %d", className != nullptr ? className : "", result);
    return result;
}
