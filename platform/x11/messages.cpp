// The thread's message queue: messages posted by the program first, then X events translated
// into window messages, then the quit message. Never waits.
#include <X11/keysym.h>
#include <sys/ioctl.h>
#include <time.h>

#include <deque>

#include "platform/x11/demo.h"
#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

// Turns the X connection into a message queue that the program polls. pumpEvents drains Xlib into
// handleEvent, which offers an event first to the input tracking and then to the window it belongs
// to; the translators there update the WindowRecord and append to eventMessages. PeekMessageA
// pumps and then searches the queues, and DispatchMessageA hands the result to the window's
// procedure. TranslateMessage depends on keycodeCharacters, which translateKey fills when the
// press is read.
std::deque<MSG> postedMessages;
std::deque<MSG> eventMessages;
bool quitPosted = false;
int quitCode = 0;

// The character each key produced when last pressed, for TranslateMessage.
unsigned char keycodeCharacters[256];

// The time is when the message is made, not when the server saw the event, and the cast to DWORD
// wraps after about 49.7 days. The position is the last one known, so building a message costs no
// round trip.
MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return MSG{window, message, wParam, lParam, static_cast<DWORD>(monotonicMilliseconds()), lastKnownPointer()};
}

// Asks the kernel how many bytes wait on the connection without reading them, far cheaper than a
// server request. A failed ioctl counts as no data.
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
        // The buffer starts zeroed, so a key that yields no text stores 0 and TranslateMessage
        // produces no WM_CHAR for it.
        keycodeCharacters[event.keycode & 0xFF] = static_cast<unsigned char>(text[0]);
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
        // Keys may have changed while the focus was elsewhere, so the input tracking is told to
        // confirm its state with the server for a moment.
        noteFocusOrMap();
    }
    queueEventMessage(window.handle, WM_ACTIVATE, window.hasFocus ? WA_ACTIVE : WA_INACTIVE, 0);
}

void translateClientMessage(WindowRecord& window, const XClientMessageEvent& event) {
    // Other protocol messages are ignored. The window is not destroyed here: the program receives
    // WM_CLOSE and decides.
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

// A null window accepts messages for any window, and a range of 0 to 0 accepts any message.
// Otherwise both ends are inclusive: WM_KEYDOWN to WM_KEYDOWN lets through that message alone.
bool matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
    const bool windowMatches = window == nullptr || message.hwnd == window;
    const bool rangeMatches = (filterMin == 0 && filterMax == 0) ||
                              (message.message >= filterMin && message.message <= filterMax);
    return windowMatches && rangeMatches;
}

// Takes the oldest match and leaves skipped entries in order. Returning straight after the erase
// matters, since it invalidates the iterator.
bool takeFrom(std::deque<MSG>& queue, LPMSG message, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    for (auto entry = queue.begin(); entry != queue.end(); ++entry) {
        if (matches(*entry, window, filterMin, filterMax)) {
            *message = *entry;
            if (remove) {
                queue.erase(entry);
            }
            return true;
        }
    }
    return false;
}

// Quit is a flag, not a queue entry: posting it twice yields one WM_QUIT with the latest code. It
// belongs to no window, so a search for a particular window never finds it. When peeked without
// removal the flag stays set and the next call sees it again.
bool takeQuit(LPMSG message, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    MSG quit = makeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0);
    if (!quitPosted || window != nullptr || !matches(quit, nullptr, filterMin, filterMax)) {
        return false;
    }
    *message = quit;
    quitPosted = !remove;
    return true;
}

}  // namespace

void pumpEvents() {
    // QueuedAfterReading also takes events that a library's own round trip left unread.
    while (XEventsQueued(display, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        handleEvent(event);
    }
}

void pumpIfAnythingArrived() {
    // Both tests are needed. An event that Xlib read while waiting for a reply is in its own queue
    // and no longer on the socket, while a new one is still only on the socket.
    if (XQLength(display) > 0 || socketHasData()) {
        pumpEvents();
    }
}

void handleEvent(XEvent& event) {
    // Input tracking goes first because raw and keyboard map events name no window of ours. Core
    // key events are not consumed there and continue to translateKey.
    if (handleInputEvent(event)) {
        return;
    }
    WindowRecord* window = findWindowByX(event.xany.window);
    if (window != nullptr) {
        translateWindowEvent(*window, event);
        return;
    }
    // A window manager's frame is not one of our windows, yet moving it moves the window inside,
    // so its ConfigureNotify is matched through the frame.
    WindowRecord* framed = event.type == ConfigureNotify ? findWindowByFrame(event.xconfigure.window) : nullptr;
    if (framed != nullptr) {
        noteFrameConfigure(*framed);
    }
}

long long monotonicMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widening before the multiplication avoids overflow where time_t is 32 bits. 12 s and
    // 345678901 ns give 12345.
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void queueEventMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    eventMessages.push_back(makeMessage(window, message, wParam, lParam));
}

LRESULT callProcedure(WindowRecord& window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The procedure may destroy the window: take what the call needs before making it.
    const WNDPROC procedure = window.windowClass->procedure;
    const HWND handle = window.handle;
    return procedure(handle, message, wParam, lParam);
}

}  // namespace x11

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    if (message == nullptr) {
        return FALSE;
    }
    x11::endIfStopSignalled();
    // New events are read before the queues are searched, so a message that has just arrived can
    // be returned by this same call.
    x11::pumpIfAnythingArrived();
    x11::settleScreenSaver();
    x11::checkPlacements();
    const bool remove = (removeMessage & PM_REMOVE) != 0;
    return (x11::takeFrom(x11::postedMessages, message, window, filterMin, filterMax, remove) ||
            x11::takeFrom(x11::eventMessages, message, window, filterMin, filterMax, remove) ||
            x11::takeQuit(message, window, filterMin, filterMax, remove))
               ? TRUE
               : FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* message) {
    if (message == nullptr || message->message != WM_KEYDOWN) {
        return FALSE;
    }
    const unsigned keycode = ((static_cast<uintptr_t>(message->lParam) >> 16) & 0xFF) + 8;
    const unsigned char character = x11::keycodeCharacters[keycode & 0xFF];
    if (character == 0) {
        return FALSE;
    }
    // The posted queue is searched before eventMessages, so the character reaches the program
    // ahead of key events still waiting there.
    x11::postedMessages.push_back(x11::makeMessage(message->hwnd, WM_CHAR, character, message->lParam));
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* message) {
    // The handle is looked up at dispatch time, so a message whose window has gone since it was
    // queued is dropped with a result of 0.
    x11::WindowRecord* window = message != nullptr ? x11::findWindow(message->hwnd) : nullptr;
    return window != nullptr ? x11::callProcedure(*window, message->message, message->wParam, message->lParam) : 0;
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window is allowed: such a message belongs to the thread and is found only by a
    // PeekMessageA call that names no window.
    if (window != nullptr && x11::findWindow(window) == nullptr) {
        return FALSE;
    }
    x11::postedMessages.push_back(x11::makeMessage(window, message, wParam, lParam));
    return TRUE;
}

// Calls the procedure directly and returns its result, bypassing the queues, so it overtakes
// messages already waiting.
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    x11::WindowRecord* record = x11::findWindow(window);
    return record != nullptr ? x11::callProcedure(*record, message, wParam, lParam) : 0;
}

void WINAPI PostQuitMessage(int exitCode) {
    x11::quitPosted = true;
    x11::quitCode = exitCode;
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_CLOSE) {
        DestroyWindow(window);
    } else if (message == WM_SYSCOMMAND) {
        // The low four bits of a system command are not part of its identity: 0xF063 is masked to
        // 0xF060, SC_CLOSE.
        const WPARAM command = wParam & 0xFFF0;
        if (command == SC_CLOSE) {
            // Sent through the window's own procedure rather than destroying the window here, so
            // the program can still handle or refuse the close.
            SendMessageA(window, WM_CLOSE, 0, 0);
        }
        x11::noteDefaultSystemCommand(window, command);
    }
    return 0;
}
