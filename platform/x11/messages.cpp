// The thread's message queue: messages posted by the program first, then the window messages made
// from the server's events (events.cpp), then the quit message. Never waits.
#include <time.h>

#include <cstdint>
#include <deque>

#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

// Served before the events, so the WM_CHAR that translateMessage posts comes out ahead of key
// messages already waiting.
std::deque<MSG> postedMessages;
std::deque<MSG> eventMessages;
// A flag rather than a queue entry: asking to quit twice before it is taken gives one WM_QUIT,
// with the later code.
bool quitPosted = false;
int quitCode = 0;

// The character each key produced when last pressed, for TranslateMessage.
unsigned char keycodeCharacters[256];

// Time and pointer are those of the moment of queueing, not of taking out. The time is cut to 32
// bits and wraps after about 49.7 days.
MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return MSG{window, message, wParam, lParam, static_cast<DWORD>(monotonicMilliseconds()), lastKnownPointer()};
}

// A null window matches messages for every window, and 0, 0 means no range; otherwise both ends of
// the range are included.
bool matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
    const bool windowMatches = window == nullptr || message.hwnd == window;
    const bool rangeMatches = (filterMin == 0 && filterMax == 0) ||
                              (message.message >= filterMin && message.message <= filterMax);
    return windowMatches && rangeMatches;
}

// Takes the oldest match and leaves the ones it passes over in their order. The erase invalidates
// the iterator, so the function returns at once.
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

// The quit message belongs to no window, so a question about one window does not get it, nor does
// a range that leaves WM_QUIT out.
bool takeQuit(LPMSG message, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    MSG quit = makeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0);
    if (!quitPosted || window != nullptr || !matches(quit, nullptr, filterMin, filterMax)) {
        return false;
    }
    *message = quit;
    // Only looking leaves the quit pending for the next question.
    quitPosted = !remove;
    return true;
}

}  // namespace

// Unaffected by changes to the wall clock, so deadlines can be compared: 12 s and 345678901 ns
// give 12345.
long long monotonicMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void noteKeyCharacter(unsigned int keycode, unsigned char character) { keycodeCharacters[keycode & 0xFF] = character; }

void queueEventMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    eventMessages.push_back(makeMessage(window, message, wParam, lParam));
}

// After the call the record may be gone, so callers must not touch the window again.
LRESULT callProcedure(WindowRecord& window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The procedure may destroy the window: take what the call needs before making it.
    const WNDPROC procedure = window.windowClass->procedure;
    const HWND handle = window.handle;
    return procedure(handle, message, wParam, lParam);
}

BOOL peekMessage(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    if (message == nullptr) {
        return FALSE;
    }
    pumpIfAnythingArrived();
    checkPlacements();
    const bool remove = (removeMessage & PM_REMOVE) != 0;
    // The order of the three calls is the priority: the quit is offered only when neither queue
    // holds a match.
    return (takeFrom(postedMessages, message, window, filterMin, filterMax, remove) ||
            takeFrom(eventMessages, message, window, filterMin, filterMax, remove) ||
            takeQuit(message, window, filterMin, filterMax, remove))
               ? TRUE
               : FALSE;
}

BOOL translateMessage(const MSG* message) {
    if (message == nullptr || message->message != WM_KEYDOWN) {
        return FALSE;
    }
    // Bits 16 to 23 of lParam hold the scan code, and X keycodes lie 8 above it: scan code 30 is
    // keycode 38.
    const unsigned keycode = ((static_cast<uintptr_t>(message->lParam) >> 16) & 0xFF) + 8;
    const unsigned char character = keycodeCharacters[keycode & 0xFF];
    // Zero stands for a key that gave no character, so no WM_CHAR follows.
    if (character == 0) {
        return FALSE;
    }
    postedMessages.push_back(makeMessage(message->hwnd, WM_CHAR, character, message->lParam));
    return TRUE;
}

// The window is looked up again here, since it may have been destroyed while its message waited;
// such a message is dropped with 0.
LRESULT dispatchMessage(const MSG* message) {
    WindowRecord* window = message != nullptr ? findWindow(message->hwnd) : nullptr;
    return window != nullptr ? callProcedure(*window, message->message, message->wParam, message->lParam) : 0;
}

// A null window is accepted and makes a message for the thread itself.
BOOL postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != nullptr && findWindow(window) == nullptr) {
        return FALSE;
    }
    postedMessages.push_back(makeMessage(window, message, wParam, lParam));
    return TRUE;
}

// Runs the procedure at once, past both queues, so it overtakes messages already waiting.
LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = findWindow(window);
    return record != nullptr ? callProcedure(*record, message, wParam, lParam) : 0;
}

void postQuitMessage(int exitCode) {
    quitPosted = true;
    quitCode = exitCode;
}

}  // namespace x11
