// Keysyms to virtual keys: which keycodes stand for each key the program asks about, read from the
// server's keyboard map and read again whenever the map changes (a layout switch, a new keyboard).
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <cstring>

#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

int keyboardEventBase = -1;  // XKB's events, when the server has it

std::vector<unsigned int> keycodesOf[256];
int virtualKeyOfKey[256];

int virtualKeyOfKeysym(KeySym keysym) {
    if (keysym >= XK_a && keysym <= XK_z) {
        return static_cast<int>('A' + (keysym - XK_a));
    }
    if ((keysym >= XK_A && keysym <= XK_Z) || (keysym >= XK_0 && keysym <= XK_9)) {
        return static_cast<int>(keysym);
    }
    if (keysym >= XK_F1 && keysym <= XK_F12) {
        return static_cast<int>(VK_F1 + (keysym - XK_F1));
    }
    switch (keysym) {
        case XK_Escape:
            return VK_ESCAPE;
        case XK_Return:
        case XK_KP_Enter:
            return VK_RETURN;
        case XK_space:
            return VK_SPACE;
        default:
            return 0;
    }
}

}  // namespace

void readKeyboardMapping() {
    for (auto& keycodes : keycodesOf) {
        keycodes.clear();
    }
    std::memset(virtualKeyOfKey, 0, sizeof virtualKeyOfKey);
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);
    int perKeycode = 0;
    KeySym* keysyms = XGetKeyboardMapping(display, static_cast<KeyCode>(minKeycode), maxKeycode - minKeycode + 1,
                                          &perKeycode);
    for (int keycode = minKeycode; keysyms != nullptr && keycode <= maxKeycode; ++keycode) {
        for (int level = 0; level < perKeycode && level < 2; ++level) {
            const int virtualKey = virtualKeyOfKeysym(keysyms[(keycode - minKeycode) * perKeycode + level]);
            if (virtualKey == 0 || virtualKeyOfKey[keycode] == virtualKey) {
                continue;
            }
            keycodesOf[virtualKey].push_back(static_cast<unsigned int>(keycode));
            if (virtualKeyOfKey[keycode] == 0) {
                virtualKeyOfKey[keycode] = virtualKey;
            }
        }
    }
    if (keysyms != nullptr) {
        XFree(keysyms);
    }
}

// A client that uses XKB (Xlib does, once it looks up a key) hears of a changed key map through
// XKB's own events rather than the core MappingNotify: select them.
void selectKeyboardMapEvents() {
    int opcode = 0;
    int errorBase = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &keyboardEventBase, &errorBase, &major, &minor)) {
        keyboardEventBase = -1;
        return;
    }
    const unsigned int mask = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    XkbSelectEvents(display, XkbUseCoreKbd, mask, mask);
}

bool handleKeyboardMapEvent(XEvent& event) {
    if (keyboardEventBase < 0 || event.type != keyboardEventBase) {
        return false;
    }
    XkbEvent& keyboardEvent = reinterpret_cast<XkbEvent&>(event);
    if (keyboardEvent.any.xkb_type == XkbMapNotify) {
        XkbRefreshKeyboardMapping(&keyboardEvent.map);
        readKeyboardMapping();
    } else if (keyboardEvent.any.xkb_type == XkbNewKeyboardNotify) {
        readKeyboardMapping();
    }
    return true;
}

int virtualKeyOfKeycode(unsigned int keycode) { return virtualKeyOfKey[keycode & 0xFF]; }

const std::vector<unsigned int>& keycodesOfVirtualKey(int virtualKey) { return keycodesOf[virtualKey & 0xFF]; }

}  // namespace x11
