// The module handle, the stock icon and pointer, and window classes (the shared class table).
#include "platform/common/class_table.h"
#include "platform/wayland/wayland_layer.h"

namespace wayland {

namespace {

// Distinct addresses standing for the program's module and the stock resources.
char programModule;
char stockIcon;
char stockArrow;

}  // namespace

HMODULE moduleHandle(LPCSTR moduleName) {
    return moduleName == nullptr ? reinterpret_cast<HMODULE>(&programModule) : nullptr;
}

HICON loadIcon(HINSTANCE instance, LPCSTR name) {
    return (instance == nullptr && name == IDI_WINLOGO) ? reinterpret_cast<HICON>(&stockIcon) : nullptr;
}

HCURSOR loadCursor(HINSTANCE instance, LPCSTR name) {
    return (instance == nullptr && name == IDC_ARROW) ? reinterpret_cast<HCURSOR>(&stockArrow) : nullptr;
}

ATOM registerClass(const WNDCLASSA* windowClass) { return class_table::add(windowClass); }

BOOL unregisterClass(LPCSTR className, HINSTANCE instance) {
    return class_table::remove(className, instance, classHasWindows) ? TRUE : FALSE;
}

}  // namespace wayland
