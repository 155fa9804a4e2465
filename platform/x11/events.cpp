// The server's events, read without waiting: input state first (input.cpp), then the events of our
// windows, made into window messages for the queue (messages.cpp) or noted in their records, and
// the moves of the frames window managers put them in.
#include <sys/ioctl.h>

#include "platform/x11/swap_pacing.h"
#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

bool socketHasData() {
    int waiting = 0;
    return ioctl(ConnectionNumber(display), FIONREAD, &waiting) == 0 && waiting > 0;
}

void translateKey(WindowRecord& window, XKeyEvent& event) {
    const int virtualKey = virtualKeyOfKeycode(event.keycode);
    if (virtualKey == 0) {
        return;
    }
    // lParam: repeat count 1, the scan code in bits 16-23; a release sets bits 30 and 31.
    LPARAM lParam = 1 | static_cast<LPARAM>((event.keycode - 8) & 0xFF) << 16;
    if (event.type == KeyPress) {
        char text[4] = {0, 0, 0, 0};
        KeySym keysym = 0;
        XLookupString(&event, text, sizeof text, &keysym, nullptr);
        noteKeyCharacter(event.keycode, static_cast<unsigned char>(text[0]));
        queueEventMessage(window.handle, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), lParam);
    } else {
        lParam |= static_cast<LPARAM>(3) << 30;
        queueEventMessage(window.handle, WM_KEYUP, static_cast<WPARAM>(virtualKey), lParam);
    }
}

void translateFocus(WindowRecord& window, const XFocusChangeEvent& event) {
    // Focus passing through grabs or to the pointer is not a change of the active window.
    if (event.mode == NotifyGrab || event.mode == NotifyUngrab || event.detail == NotifyPointer ||
        event.detail == NotifyInferior) {
        return;
    }
    window.hasFocus = event.type == FocusIn;
    if (window.hasFocus) {
        noteFocusOrMap();
        noteFocusGained(window);
    }
    queueEventMessage(window.handle, WM_ACTIVATE, window.hasFocus ? WA_ACTIVE : WA_INACTIVE, 0);
}

void translateClientMessage(WindowRecord& window, const XClientMessageEvent& event) {
    if (event.message_type == atoms.wmProtocols && static_cast<Atom>(event.data.l[0]) == atoms.wmDeleteWindow) {
        queueEventMessage(window.handle, WM_CLOSE, 0, 0);
    }
}

void translateWindowEvent(WindowRecord& window, XEvent& event) {
    switch (event.type) {
        case ConfigureNotify:
            noteConfigure(window, event.xconfigure);
            break;
        case MapNotify:
            window.mapped = true;
            noteFocusOrMap();
            takeOverFocus(window);
            break;
        case UnmapNotify:
            window.mapped = false;
            break;
        case ReparentNotify:
            noteReparent(window, event.xreparent);
            break;
        case ClientMessage:
            translateClientMessage(window, event.xclient);
            break;
        case KeyPress:
        case KeyRelease:
            translateKey(window, event.xkey);
            break;
        case FocusIn:
        case FocusOut:
            translateFocus(window, event.xfocus);
            break;
        default:
            break;
    }
}

// A destroyed window kept on the screen still has the focus: its keys are the program's window's.
void translateKeptWindowEvent(XEvent& event) {
    WindowRecord* successor = newestWindow();
    if ((event.type == KeyPress || event.type == KeyRelease) && successor != nullptr) {
        translateKey(*successor, event.xkey);
    }
}

}  // namespace

void pumpEvents() {
    // QueuedAfterReading also takes events that a library's own round trip left unread.
    while (XEventsQueued(display, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        handleEvent(event);
    }
    releaseOverdueKeptWindows();
}

void pumpIfAnythingArrived() {
    if (XQLength(display) > 0 || socketHasData()) {
        pumpEvents();
    } else {
        releaseOverdueKeptWindows();
    }
}

void handleEvent(XEvent& event) {
    if (handleInputEvent(event) || handleMonitorChange(event)) {
        return;
    }
    WindowRecord* window = findWindowByX(event.xany.window);
    if (window != nullptr) {
        translateWindowEvent(*window, event);
        return;
    }
    if (isKeptWindow(event.xany.window)) {
        translateKeptWindowEvent(event);
        return;
    }
    if (event.type == PropertyNotify && event.xproperty.window == rootWindow) {
        noteRootProperty(event.xproperty);
        return;
    }
    WindowRecord* framed = event.type == ConfigureNotify ? findWindowByFrame(event.xconfigure.window) : nullptr;
    if (framed != nullptr) {
        noteFrameConfigure(*framed);
    }
}

}  // namespace x11
