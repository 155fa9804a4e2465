// Window classes on the page: the shared class table, open to scripted failures.
#include "platform/web/web_layer.h"

using namespace web;

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
    const bool fails = enter(fault_injection::opRegisterClassA);
    return fails ? 0 : class_table::add(windowClass);
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    const bool fails = enter(fault_injection::opUnregisterClassA);
    return (!fails && class_table::remove(className, instance, classHasWindows)) ? TRUE : FALSE;
}
