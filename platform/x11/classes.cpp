// The module handle, the stock icon and pointer, and window classes (the shared class table).
#include "platform/common/class_table.h"
#include "platform/x11/demo.h"
#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

// Distinct addresses standing for the program's module and the stock resources.
char programModule;
char stockIcon;
char stockArrow;

}  // namespace

}  // namespace x11

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    return moduleName == nullptr ? reinterpret_cast<HMODULE>(&x11::programModule) : nullptr;
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    return (instance == nullptr && name == IDI_WINLOGO) ? reinterpret_cast<HICON>(&x11::stockIcon) : nullptr;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    return (instance == nullptr && name == IDC_ARROW) ? reinterpret_cast<HCURSOR>(&x11::stockArrow) : nullptr;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
    if (ATOM played = 0; x11::answersCall(fault_injection::opRegisterClassA, [&] { return RegisterClassA(windowClass); }, &played)) return played;
    return class_table::add(windowClass);
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    if (BOOL played = FALSE; x11::answersCall(fault_injection::opUnregisterClassA, [&] { return UnregisterClassA(className, instance); }, &played)) return played;
    return class_table::remove(className, instance, x11::classHasWindows) ? TRUE : FALSE;
}
