// The seat's keyboard and pointer. A native client hears of input only while its surfaces have
// the focus: what is held is what went down there and has not come up, and everything held is let
// go when the focus leaves (the release then goes to another client). The pointer is known on our
// surfaces only; off them its last position there stands.
#include <linux/input-event-codes.h>
#include <unistd.h>

#include <cstring>

#include "platform/common/key_latch.h"
#include "platform/wayland/wayland_layer.h"

namespace wayland {

namespace {

wl_seat* seat = nullptr;
wl_keyboard* keyboard = nullptr;
wl_pointer* pointer = nullptr;

// By evdev key code: held on one of our windows now.
bool keyDown[256];
// Down already when the keyboard first entered one of our windows, and not let go since: before
// that entry every key read as up (nothing was known), so the common rule for keys held from before
// the run cannot tell these from the person's; they count once released and pressed again.
bool keyDownBeforeRun[256];
bool keyboardEnteredOnce = false;
bool leftDown = false;
bool middleDown = false;
bool rightDown = false;

HWND keyboardWindow = nullptr;
bool keyboardOnBox = false;     // the keyboard, or the pointer, is on a message box
bool pointerOnBox = false;
double boxX = 0;
double boxY = 0;
HWND pointerWindow = nullptr;   // the window the pointer was last on
double surfaceX = 0;            // and where on it
double surfaceY = 0;
bool pointerSeen = false;
POINT lastScreenPoint = {0, 0}; // for when that window is gone
wl_surface* keyboardSurface = nullptr;  // the surfaces the seat's focus is on, ours or not
wl_surface* pointerSurface = nullptr;
uint32_t lastSerial = 0;                // the last input event's serial, and the surface it came to
wl_surface* lastSerialSurface = nullptr;

void noteSerial(uint32_t serial, wl_surface* surface) {
    lastSerial = serial;
    lastSerialSurface = surface;
}

// lParam: repeat count 1, the scan code in bits 16-23; a release sets bits 30 and 31.
LPARAM keyParameter(unsigned int key, bool pressed) {
    LPARAM lParam = 1 | static_cast<LPARAM>(key & 0xFF) << 16;
    if (!pressed) {
        lParam |= static_cast<LPARAM>(3) << 30;
    }
    return lParam;
}

void releaseAllKeys() { std::memset(keyDown, 0, sizeof keyDown); }

void releaseAllButtons() {
    leftDown = false;
    middleDown = false;
    rightDown = false;
}

// ---- the keyboard
void keyboardKeymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    readKeymap(fd, size);
}

void keyboardEnter(void*, wl_keyboard*, uint32_t serial, wl_surface* surface, wl_array* keys) {
    releaseAllKeys();
    keyboardSurface = surface;
    noteSerial(serial, surface);
    keyboardOnBox = messageBoxSurface(surface);
    WindowRecord* window = findWindowBySurface(surface);
    keyboardWindow = window != nullptr ? window->handle : nullptr;
    if (window == nullptr) {
        return;
    }
    // Keys already down when the focus came count as held, not as presses; at the run's first
    // entry, not at all.
    const uint32_t* held = static_cast<const uint32_t*>(keys->data);
    for (size_t index = 0; index < keys->size / sizeof(uint32_t); ++index) {
        if (held[index] < 256) {
            (keyboardEnteredOnce ? keyDown : keyDownBeforeRun)[held[index]] = true;
        }
    }
    keyboardEnteredOnce = true;
    window->hasFocus = true;
    queueEventMessage(window->handle, WM_ACTIVATE, WA_ACTIVE, 0);
}

void keyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface* surface) {
    releaseAllKeys();
    keyboardSurface = nullptr;
    keyboardOnBox = false;
    keyboardWindow = nullptr;
    WindowRecord* window = findWindowBySurface(surface);
    if (window != nullptr) {
        window->hasFocus = false;
        queueEventMessage(window->handle, WM_ACTIVATE, WA_INACTIVE, 0);
    }
}

void keyboardKey(void*, wl_keyboard*, uint32_t serial, uint32_t, uint32_t key, uint32_t keyState) {
    noteSerial(serial, keyboardSurface);
    if (key >= 256) {
        return;
    }
    const bool pressed = keyState == WL_KEYBOARD_KEY_STATE_PRESSED;
    const int virtualKey = virtualKeyOfKey(key);
    if (keyboardOnBox) {
        // The box's keys are not the program's: Escape there must not end the run after it.
        if (pressed) {
            messageBoxKey(virtualKey);
        }
        return;
    }
    keyDown[key] = pressed;
    keyDownBeforeRun[key] = false;
    if (pressed && virtualKey != 0) {
        key_latch::notePress(virtualKey);
    }
    if (keyboardWindow == nullptr || findWindow(keyboardWindow) == nullptr || virtualKey == 0) {
        return;
    }
    if (pressed) {
        noteKeyCharacter(key, characterOfKey(key));
    }
    queueEventMessage(keyboardWindow, pressed ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(virtualKey),
                      keyParameter(key, pressed));
}

void keyboardModifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                       uint32_t group) {
    noteModifiers(depressed, latched, locked, group);
}

void keyboardRepeat(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener keyboardListener = {keyboardKeymap, keyboardEnter,     keyboardLeave,
                                               keyboardKey,    keyboardModifiers, keyboardRepeat};

// ---- the pointer
void notePointerAt(wl_fixed_t x, wl_fixed_t y) {
    surfaceX = wl_fixed_to_double(x);
    surfaceY = wl_fixed_to_double(y);
    pointerSeen = true;
    lastScreenPoint = lastKnownPointer();
}

void pointerEnter(void*, wl_pointer* source, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    releaseAllButtons();
    pointerSurface = surface;
    noteSerial(serial, surface);
    pointerOnBox = messageBoxSurface(surface);
    if (pointerOnBox) {
        boxX = wl_fixed_to_double(x);
        boxY = wl_fixed_to_double(y);
        return;
    }
    WindowRecord* window = findWindowBySurface(surface);
    if (window == nullptr) {
        return;
    }
    pointerWindow = window->handle;
    notePointerAt(x, y);
    applyCursor(source, serial);
}

void pointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {
    releaseAllButtons();
    pointerSurface = nullptr;
    pointerOnBox = false;
}

void pointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    if (pointerOnBox) {
        boxX = wl_fixed_to_double(x);
        boxY = wl_fixed_to_double(y);
    } else if (pointerWindow != nullptr) {
        notePointerAt(x, y);
    }
}

void pointerButton(void*, wl_pointer*, uint32_t serial, uint32_t, uint32_t button, uint32_t buttonState) {
    noteSerial(serial, pointerSurface);
    const bool pressed = buttonState == WL_POINTER_BUTTON_STATE_PRESSED;
    if (pointerOnBox) {
        if (button == BTN_LEFT) {
            messageBoxButton(pressed, boxX, boxY);
        }
        return;
    }
    int logical = 0;
    if (button == BTN_LEFT) {
        leftDown = pressed;
        logical = 1;
    } else if (button == BTN_MIDDLE) {
        middleDown = pressed;
        logical = 2;
    } else if (button == BTN_RIGHT) {
        rightDown = pressed;
        logical = 3;
    }
    if (pressed && logical != 0) {
        key_latch::noteButtonPress(logical);
    }
}

void pointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void pointerFrame(void*, wl_pointer*) {}
void pointerAxisSource(void*, wl_pointer*, uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void pointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void pointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener pointerListener = {pointerEnter,      pointerLeave,    pointerMotion,       pointerButton,
                                             pointerAxis,       pointerFrame,    pointerAxisSource,   pointerAxisStop,
                                             pointerAxisDiscrete, pointerAxisValue120};

// ---- the seat
void seatCapabilities(void*, wl_seat* source, uint32_t capabilities) {
    const bool hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    const bool hasPointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (hasKeyboard && keyboard == nullptr) {
        keyboard = wl_seat_get_keyboard(source);
        wl_keyboard_add_listener(keyboard, &keyboardListener, nullptr);
    } else if (!hasKeyboard && keyboard != nullptr) {
        wl_keyboard_destroy(keyboard);
        keyboard = nullptr;
        releaseAllKeys();
    }
    if (hasPointer && pointer == nullptr) {
        pointer = wl_seat_get_pointer(source);
        wl_pointer_add_listener(pointer, &pointerListener, nullptr);
    } else if (!hasPointer && pointer != nullptr) {
        forgetCursorPointer(pointer);
        wl_pointer_destroy(pointer);
        pointer = nullptr;
        releaseAllButtons();
    }
}

void seatName(void*, wl_seat*, const char*) {}

const wl_seat_listener seatListener = {seatCapabilities, seatName};

}  // namespace

void bindSeat(wl_registry* registry, uint32_t name, uint32_t version) {
    // The first seat is the user's.
    if (seat != nullptr) {
        return;
    }
    seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, version < 5 ? version : 5));
    wl_seat_add_listener(seat, &seatListener, nullptr);
}

bool seatOffered() { return seat != nullptr; }

void releaseSeat() {
    if (keyboard != nullptr) {
        wl_keyboard_destroy(keyboard);
        keyboard = nullptr;
    }
    if (pointer != nullptr) {
        forgetCursorPointer(pointer);
        wl_pointer_destroy(pointer);
        pointer = nullptr;
    }
    if (seat != nullptr) {
        wl_seat_destroy(seat);
        seat = nullptr;
    }
    releaseAllKeys();
    releaseAllButtons();
    keyboardWindow = nullptr;
    pointerWindow = nullptr;
    pointerSeen = false;
    keyboardSurface = nullptr;
    pointerSurface = nullptr;
    noteSerial(0, nullptr);
}

bool keyHeld(int virtualKey) {
    switch (virtualKey) {
        case VK_LBUTTON:
            return leftDown;
        case VK_MBUTTON:
            return middleDown;
        case VK_RBUTTON:
            return rightDown;
        default:
            break;
    }
    for (unsigned int key = 0; key < 256; ++key) {
        if (keyDown[key] && virtualKeyOfKey(key) == virtualKey) {
            return true;
        }
    }
    return false;
}

POINT lastKnownPointer() {
    const WindowRecord* window = pointerWindow != nullptr ? findWindow(pointerWindow) : nullptr;
    if (window == nullptr) {
        return lastScreenPoint;
    }
    return POINT{static_cast<LONG>(window->rect.left + static_cast<LONG>(surfaceX)),
                 static_cast<LONG>(window->rect.top + static_cast<LONG>(surfaceY))};
}

BOOL pointerPosition(LPPOINT point) {
    if (point == nullptr) {
        return FALSE;
    }
    *point = lastKnownPointer();
    return TRUE;
}

wl_seat* inputSeat() { return seat; }

bool lastInputSerial(wl_surface* surface, uint32_t* serial) {
    if (surface == nullptr || surface != lastSerialSurface) {
        return false;
    }
    *serial = lastSerial;
    return true;
}

void forgetWindowInput(WindowRecord& window) {
    if (pointerWindow == window.handle) {
        lastScreenPoint = lastKnownPointer();
        pointerWindow = nullptr;
    }
    if (keyboardWindow == window.handle) {
        keyboardWindow = nullptr;
    }
}

}  // namespace wayland
