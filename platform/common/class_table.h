// The window-class table every backend shares: a name registers once (names compare without
// regard to case), and unregisters only while registered, for its instance, with no live window.
#pragma once

#include <string>

#include "platform/win32.h"

namespace class_table {

struct WindowClass {
    std::string name;
    WNDPROC procedure;
    HINSTANCE instance;
    HCURSOR cursor;
};

ATOM add(const WNDCLASSA* windowClass);
// The new class's atom; 0 for a missing name or procedure, or a name already registered.
const WindowClass* find(LPCSTR name);
// The registered class of that name, or null. Its address stays valid while it is registered.
bool remove(LPCSTR name, HINSTANCE instance, bool (*hasWindows)(const WindowClass*));
// Unregisters the class, unless it is not registered, is another instance's, or has windows.
int count();
// How many classes are registered.

}  // namespace class_table
