/*
 * Answers resource lookups with the addresses of private one-byte objects, so each handle is
 * non-null and distinct from the others; window classes go straight to the shared class table.
 */
#include "platform/common/stock_resources.h"

#include "platform/common/class_table.h"

namespace stock_resources {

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
    // The name is compared as a pointer: IDI_WINLOGO is a small integer cast to one, with no text
    // behind it.
    return (instance == nullptr && name == IDI_WINLOGO) ? reinterpret_cast<HICON>(&stockIcon) : nullptr;
}

HCURSOR loadCursor(HINSTANCE instance, LPCSTR name) {
    return (instance == nullptr && name == IDC_ARROW) ? reinterpret_cast<HCURSOR>(&stockArrow) : nullptr;
}

ATOM registerClass(const WNDCLASSA* windowClass) { return class_table::add(windowClass); }

}  // namespace stock_resources
