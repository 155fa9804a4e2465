// The icon a window manager, a task bar or a window switcher shows for our windows.
#include <X11/Xatom.h>

#include <vector>

#include "platform/x11/window_icon_pixels.h"
#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

// Xlib hands over 32-bit property items as longs, whatever size a long has.
const std::vector<long>& iconItems() {
    static const std::vector<long> items(windowIconCardinals, windowIconCardinals + windowIconCardinalCount);
    return items;
}

}  // namespace

void setWindowIcon(Window xWindow) {
    const std::vector<long>& items = iconItems();
    if (items.empty()) {
        return;
    }
    // Interned afresh: the atom belongs to the server of the moment, and windows are made rarely.
    const Atom netWmIcon = XInternAtom(display, "_NET_WM_ICON", False);
    XChangeProperty(display, xWindow, netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
}

}  // namespace x11
