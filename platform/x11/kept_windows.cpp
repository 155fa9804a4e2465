// A window destroyed while it is mapped and has the focus leaves the program at once, but its X
// window stays mapped, showing its last frame, until the program's next window is mapped and has
// the focus. Destroyed at once, a focused window hands the focus to whatever the window manager or
// compositor picks (through Xwayland, a native terminal beside the demo), and a key pressed before
// the new window takes it over goes there; kept, the keys still come to us.
#include <X11/Xatom.h>

#include <cstddef>

#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

// Past this the window goes even if its successor never gets the focus (a compositor that keeps
// the focus elsewhere, a program that makes no other window).
const long long keepMilliseconds = 500;

struct KeptWindow {
    Window xWindow;
    Colormap colormap;  // our own, or None
    long long until;
};

std::vector<KeptWindow> kept;

// The window manager names the kept window as its active one (_NET_ACTIVE_WINDOW): then the focus
// has come over only once it names the successor. Our own XSetInputFocus moves the X focus but not
// a compositor's (Xwayland's keyboard focus is the compositor's to give), so a FocusIn alone does
// not say that the compositor will not hand the focus elsewhere once the kept window goes.
bool managerNamesActive = false;

// The root's _NET_ACTIVE_WINDOW, or None where no manager sets it.
Window announcedActiveWindow() {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window active = None;
    if (XGetWindowProperty(display, rootWindow, atoms.netActiveWindow, 0, 1, False, XA_WINDOW, &type, &format, &items,
                           &after, &data) == Success &&
        data != nullptr && format == 32 && items == 1) {
        active = static_cast<Window>(*reinterpret_cast<const unsigned long*>(data));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return active;
}

bool serverFocusIs(Window xWindow) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == xWindow;
}

void destroyKept(const KeptWindow& window) {
    XDestroyWindow(display, window.xWindow);
    if (window.colormap != None) {
        XFreeColormap(display, window.colormap);
    }
}

// A live window has the focus, as the manager has it where it names its active window.
bool focusCameOverTo(const WindowRecord& window) {
    return window.hasFocus && (!managerNamesActive || announcedActiveWindow() == window.xWindow);
}

}  // namespace

bool keepWhileFocused(const WindowRecord& window) {
    // The focus events may still be on their way: the server says where the focus is now.
    if (!window.mapped || !(window.hasFocus || serverFocusIs(window.xWindow))) {
        return false;
    }
    if (kept.empty()) {
        managerNamesActive = announcedActiveWindow() == window.xWindow;
        // The manager's changes of its active window, while anything is kept.
        XSelectInput(display, rootWindow, PropertyChangeMask);
    }
    kept.push_back(KeptWindow{window.xWindow, window.colormap, monotonicMilliseconds() + keepMilliseconds});
    return true;
}

bool isKeptWindow(Window xWindow) {
    for (const KeptWindow& window : kept) {
        if (window.xWindow == xWindow) {
            return true;
        }
    }
    return false;
}

void releaseKeptWindows() {
    if (kept.empty()) {
        return;
    }
    for (const KeptWindow& window : kept) {
        destroyKept(window);
    }
    kept.clear();
    XSelectInput(display, rootWindow, NoEventMask);
    XFlush(display);
}

void noteFocusGained(const WindowRecord& window) {
    if (!kept.empty() && focusCameOverTo(window)) {
        releaseKeptWindows();
    }
}

void noteRootProperty(const XPropertyEvent& event) {
    if (kept.empty() || event.atom != atoms.netActiveWindow) {
        return;
    }
    const WindowRecord* active = findWindowByX(announcedActiveWindow());
    if (active != nullptr && active->hasFocus) {
        releaseKeptWindows();
    }
}

void releaseOverdueKeptWindows() {
    if (kept.empty()) {
        return;
    }
    // Kept in the order they were destroyed, so the overdue ones come first.
    const long long now = monotonicMilliseconds();
    size_t overdue = 0;
    while (overdue < kept.size() && now >= kept[overdue].until) {
        destroyKept(kept[overdue]);
        ++overdue;
    }
    if (overdue == kept.size()) {
        releaseKeptWindows();
    } else if (overdue > 0) {
        kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(overdue));
        XFlush(display);
    }
}

void takeOverFocus(const WindowRecord& successor) {
    if (kept.empty()) {
        return;
    }
    // As SetForegroundWindow and SetFocus ask for it: the manager's activation, and the server's
    // focus for a desktop without one.
    askToActivate(successor.xWindow);
    XSetInputFocus(display, successor.xWindow, RevertToParent, CurrentTime);
    XFlush(display);
}

}  // namespace x11
