#include "platform/common/class_table.h"

#include <strings.h>

#include <list>

namespace class_table {

namespace {

// A list keeps every record at one address, so windows can point at their class.
std::list<WindowClass> classes;

std::list<WindowClass>::iterator named(LPCSTR name) {
    for (auto entry = classes.begin(); entry != classes.end(); ++entry) {
        // Class names compare without regard to case, as on the original platform.
        if (strcasecmp(entry->name.c_str(), name) == 0) {
            return entry;
        }
    }
    return classes.end();
}

}  // namespace

ATOM add(const WNDCLASSA* windowClass) {
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr ||
        find(windowClass->lpszClassName) != nullptr) {
        return 0;
    }
    classes.push_back(WindowClass{windowClass->lpszClassName, windowClass->lpfnWndProc, windowClass->hInstance,
                                  windowClass->hCursor});
    // Atoms of registered classes lie in 0xC000..0xFFFF; they cycle, so that a long run of
    // rebuilds never reaches 0, which would read as a failure.
    static unsigned registrations = 0;
    return static_cast<ATOM>(0xC000u + (registrations++ % 0x4000u));
}

const WindowClass* find(LPCSTR name) {
    if (name == nullptr) {
        return nullptr;
    }
    const auto entry = named(name);
    return entry == classes.end() ? nullptr : &*entry;
}

bool remove(LPCSTR name, HINSTANCE instance, bool (*hasWindows)(const WindowClass*)) {
    if (name == nullptr) {
        return false;
    }
    const auto entry = named(name);
    if (entry == classes.end() || entry->instance != instance || hasWindows(&*entry)) {
        return false;
    }
    classes.erase(entry);
    return true;
}

int count() { return static_cast<int>(classes.size()); }

}  // namespace class_table
