// Window classes on the page: the shared class table.
#include "platform/web/web_layer.h"

ATOM web::registerClass(const WNDCLASSA* windowClass) { return class_table::add(windowClass); }

BOOL web::unregisterClass(LPCSTR className, HINSTANCE instance) {
    return class_table::remove(className, instance, classHasWindows) ? TRUE : FALSE;
}
