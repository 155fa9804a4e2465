// Keys, mouse buttons and the pointer, system-wide whichever window has the focus.
//
// Asking the server is a round trip per question, and a pass of the program asks about a dozen.
// So the layer keeps the state itself: it seeds it with one query, then follows XInput 2's raw
// key and button events, which the server sends to every client that selected them on the root
// window whatever the focus or grabs. Each question first reads whatever the server has sent,
// so the answer is the server's state as of that moment. Raw events carry no pointer position:
// a raw motion only marks the position stale, and the next GetCursorPos asks the server once.
// Events carry the serial of the last request the server had handled, which tells whether a
// query's answer already included them.
//
// Xwayland sends raw events only while one of its own windows has the seat's keyboard focus. A key
// released while the focus is on a native Wayland window, or while a window of ours is being
// rebuilt, is never heard of, and a key that comes down with the focus gives no event at all. So
// the state is also taken from the KeymapNotify that follows each focus gain of our windows, and
// confirmed with one query at most every confirmIntervalMilliseconds while it holds anything down
// and for a moment after our windows gain the focus or are mapped: an occasional round trip, never
// one per question.
//
// Every press heard of also goes to the press latch (platform/common/key_latch.h), so that a tap
// whose release comes before the next question is still seen; keymap.cpp tells which keycodes
// stand for each virtual key.
#include <X11/extensions/XInput2.h>

#include <cstring>

#include "platform/common/key_latch.h"
#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

bool rawInput = false;  // XInput 2.1 or later: raw events reach us whatever the focus
int inputOpcode = 0;

char keyBits[32];                      // one bit per keycode, the layout of XQueryKeymap
unsigned long keySeedSerial = 0;
bool physicalButtonDown[256];          // raw events report buttons before the pointer mapping
unsigned char logicalButtonOf[256];    // physical button -> logical button
unsigned long buttonSeedSerial = 0;

int pointerRootX = 0;
int pointerRootY = 0;
bool pointerStale = true;
unsigned long pointerQuerySerial = 0;

const long long confirmIntervalMilliseconds = 40;
const long long settleMilliseconds = 300;
long long lastConfirm = 0;
long long confirmUntil = 0;

void readPointerMapping() {
    unsigned char map[256];
    const int count = XGetPointerMapping(display, map, 256);
    for (int physical = 0; physical < 256; ++physical) {
        logicalButtonOf[physical] = (physical >= 1 && physical <= count) ? map[physical - 1] : 0;
    }
}

bool logicalButtonDown(int logical) {
    for (int physical = 1; physical < 256; ++physical) {
        if (physicalButtonDown[physical] && logicalButtonOf[physical] == logical) {
            return true;
        }
    }
    return false;
}

bool queryPointer(unsigned int* buttonMask) {
    Window root = 0;
    Window child = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    const unsigned long serial = NextRequest(display);
    const bool onOurScreen =
        XQueryPointer(display, rootWindow, &root, &child, &pointerRootX, &pointerRootY, &windowX, &windowY, &mask);
    pointerQuerySerial = serial;
    pointerStale = !onOurScreen;
    if (buttonMask != nullptr) {
        *buttonMask = mask;
    }
    return onOurScreen;
}

void seedButtons(unsigned int mask) {
    const unsigned int masks[6] = {0, Button1Mask, Button2Mask, Button3Mask, Button4Mask, Button5Mask};
    std::memset(physicalButtonDown, 0, sizeof physicalButtonDown);
    for (int logical = 1; logical <= 5; ++logical) {
        for (int physical = 1; (mask & masks[logical]) && physical < 256; ++physical) {
            if (logicalButtonOf[physical] == logical) {
                physicalButtonDown[physical] = true;
                break;
            }
        }
    }
}

bool selectRawEvents() {
    int eventBase = 0;
    int errorBase = 0;
    int major = 2;
    int minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &inputOpcode, &eventBase, &errorBase) ||
        XIQueryVersion(display, &major, &minor) != Success || (major == 2 && minor < 1)) {
        return false;
    }
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask, XI_RawKeyPress);
    XISetMask(mask, XI_RawKeyRelease);
    XISetMask(mask, XI_RawButtonPress);
    XISetMask(mask, XI_RawButtonRelease);
    XISetMask(mask, XI_RawMotion);
    XIEventMask eventMask = {XIAllMasterDevices, static_cast<int>(sizeof mask), mask};
    return XISelectEvents(display, rootWindow, &eventMask, 1) == Success;
}

void setKeyBit(unsigned int keycode, bool down) {
    const char bit = static_cast<char>(1 << (keycode & 7));
    keyBits[(keycode >> 3) & 31] = static_cast<char>(down ? (keyBits[(keycode >> 3) & 31] | bit)
                                                          : (keyBits[(keycode >> 3) & 31] & ~bit));
}

void handleRawEvent(const XIRawEvent& raw, unsigned long serial) {
    switch (raw.evtype) {
        case XI_RawKeyPress:
        case XI_RawKeyRelease:
            // A press older than the last seed is already in the seeded state, but it is still a
            // press the program has not been told of: the latch takes it whatever its serial, so a
            // tap during the re-seeding after a map or a focus change is not lost.
            if (raw.evtype == XI_RawKeyPress) {
                key_latch::notePress(virtualKeyOfKeycode(static_cast<unsigned int>(raw.detail)));
            }
            if (serial >= keySeedSerial) {
                setKeyBit(static_cast<unsigned int>(raw.detail), raw.evtype == XI_RawKeyPress);
            }
            break;
        case XI_RawButtonPress:
        case XI_RawButtonRelease:
            if (raw.detail > 0 && raw.detail < 256 && raw.evtype == XI_RawButtonPress) {
                key_latch::noteButtonPress(logicalButtonOf[raw.detail]);
            }
            if (serial >= buttonSeedSerial && raw.detail > 0 && raw.detail < 256) {
                physicalButtonDown[raw.detail] = raw.evtype == XI_RawButtonPress;
            }
            break;
        case XI_RawMotion:
            notePointerEvent(serial);
            break;
        default:
            break;
    }
}

bool anythingHeld() {
    for (char byte : keyBits) {
        if (byte != 0) {
            return true;
        }
    }
    for (bool down : physicalButtonDown) {
        if (down) {
            return true;
        }
    }
    return false;
}

void seedKeys() {
    keySeedSerial = NextRequest(display);
    XQueryKeymap(display, keyBits);
}

void seedButtonsAndPointer() {
    unsigned int mask = 0;
    buttonSeedSerial = NextRequest(display);
    queryPointer(&mask);
    seedButtons(mask);
}

// Asks the server what is down, when the events alone may have missed something.
void confirmWithServer() {
    if (!rawInput) {
        return;
    }
    const long long now = monotonicMilliseconds();
    if (now - lastConfirm < confirmIntervalMilliseconds || (now >= confirmUntil && !anythingHeld())) {
        return;
    }
    lastConfirm = now;
    seedKeys();
    seedButtonsAndPointer();
}

// The server's own picture of the keys, sent after a focus gain (no sequence number of its own:
// Xlib gives it that of the last reply or event read, so one that a later query already covers is
// older than the query's serial).
void noteKeymap(const XKeymapEvent& event) {
    if (event.serial < keySeedSerial) {
        return;
    }
    std::memcpy(keyBits, event.key_vector, sizeof keyBits);
    keyBits[0] = 0;  // keycodes 0 to 7 do not exist; Xlib leaves that byte unset
}

bool keyDown(int virtualKey) {
    if (!rawInput) {
        XQueryKeymap(display, keyBits);
    }
    for (unsigned int keycode : keycodesOfVirtualKey(virtualKey)) {
        if (keyBits[(keycode >> 3) & 31] & (1 << (keycode & 7))) {
            return true;
        }
    }
    return false;
}

bool buttonDown(int logical) {
    if (!rawInput) {
        unsigned int mask = 0;
        queryPointer(&mask);
        const unsigned int masks[4] = {0, Button1Mask, Button2Mask, Button3Mask};
        return (mask & masks[logical]) != 0;
    }
    return logicalButtonDown(logical);
}

}  // namespace

void startInputTracking() {
    selectKeyboardMapEvents();
    readKeyboardMapping();
    readPointerMapping();
    rawInput = selectRawEvents();
    seedKeys();
    seedButtonsAndPointer();
}

void noteFocusOrMap() {
    confirmUntil = monotonicMilliseconds() + settleMilliseconds;
    lastConfirm = 0;
}

bool handleInputEvent(XEvent& event) {
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        if (event.xmapping.request == MappingKeyboard) {
            readKeyboardMapping();
        } else if (event.xmapping.request == MappingPointer) {
            readPointerMapping();
        }
        return true;
    }
    if (handleKeyboardMapEvent(event)) {
        return true;
    }
    if (event.type == KeymapNotify) {
        noteKeymap(event.xkeymap);
        return true;
    }
    if (event.type == MotionNotify || event.type == EnterNotify || event.type == LeaveNotify) {
        notePointerEvent(event.xany.serial);
        return true;
    }
    if (event.type != GenericEvent || event.xcookie.extension != inputOpcode) {
        return false;
    }
    if (XGetEventData(display, &event.xcookie)) {
        handleRawEvent(*static_cast<const XIRawEvent*>(event.xcookie.data), event.xcookie.serial);
        XFreeEventData(display, &event.xcookie);
    }
    return true;
}

void notePointerEvent(unsigned long serial) {
    // An event the last query had already seen (older serial) changes nothing.
    if (serial >= pointerQuerySerial) {
        pointerStale = true;
    }
}

POINT lastKnownPointer() { return POINT{platformX(pointerRootX), platformY(pointerRootY)}; }

bool keyHeld(int virtualKey) {
    confirmWithServer();
    if (virtualKey == VK_LBUTTON) {
        return buttonDown(1);
    }
    if (virtualKey == VK_MBUTTON) {
        return buttonDown(2);
    }
    if (virtualKey == VK_RBUTTON) {
        return buttonDown(3);
    }
    return keyDown(virtualKey);
}

BOOL pointerPosition(LPPOINT point) {
    pumpIfAnythingArrived();
    if ((pointerStale || !rawInput) && !queryPointer(nullptr)) {
        return FALSE;
    }
    *point = lastKnownPointer();
    return TRUE;
}

}  // namespace x11
