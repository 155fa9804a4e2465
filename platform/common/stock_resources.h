// The program's module, the stock icon and pointer, and window classes, for a desktop backend
// whose system keeps none of them (X11, Wayland): the module and the two stock resources the
// program loads are distinct addresses of this file's, and classes live in the shared class table.
#pragma once

#include "platform/win32.h"

namespace stock_resources {

HMODULE moduleHandle(LPCSTR moduleName);
// The program's own module for a null name; null for any other module.
HICON loadIcon(HINSTANCE instance, LPCSTR name);
// The stock IDI_WINLOGO (instance null); null for any other icon.
HCURSOR loadCursor(HINSTANCE instance, LPCSTR name);
// The stock IDC_ARROW (instance null); null for any other pointer.
ATOM registerClass(const WNDCLASSA* windowClass);
// Into the shared class table (class_table::add).

}  // namespace stock_resources
