// The thread's message queue (platform/common/desktop_queue.h): messages posted by the program
// first, then the window messages made from the compositor's events (window.cpp, input.cpp), then
// the quit message. Never waits.
#include <time.h>

#include <cstdint>

#include "platform/common/desktop_queue.h"
#include "platform/wayland/wayland_layer.h"

namespace wayland {

namespace {

// The character each key produced when last pressed, for TranslateMessage, by scan code.
unsigned char keyCharacters[256];

// Stamps the message with the time and pointer position of its making. The DWORD time wraps after
// about 49.7 days, so compare times by unsigned difference.
MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return MSG{window, message, wParam, lParam, static_cast<DWORD>(monotonicMilliseconds()), lastKnownPointer()};
}

}  // namespace

// Unaffected by changes to the wall clock. Fractions are cut, not rounded: 5 s and 999999999 ns
// give 5999.
long long monotonicMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The mask keeps the index within the 256 entries, so 0x148 shares the entry of 0x48. A character
// of 0 means the key produces none.
void noteKeyCharacter(unsigned int scanCode, unsigned char character) { keyCharacters[scanCode & 0xFF] = character; }

void queueEventMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    desktop_queue::addEvent(makeMessage(window, message, wParam, lParam));
}

void forgetEventMessages(HWND window) { desktop_queue::forget(window); }

BOOL peekMessage(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    if (message == nullptr) {
        return FALSE;
    }
    // Pumped first, so that events already arrived can be found by this very call.
    pumpEvents();
    const bool remove = (removeMessage & PM_REMOVE) != 0;
    return desktop_queue::take(message, window, filterMin, filterMax, remove,
                               static_cast<DWORD>(monotonicMilliseconds()), lastKnownPointer())
               ? TRUE
               : FALSE;
}

BOOL translateMessage(const MSG* message) {
    if (message == nullptr || message->message != WM_KEYDOWN) {
        return FALSE;
    }
    // Bits 16 to 23 of lParam hold the scan code: 0x001C0001 gives 0x1C.
    const unsigned scanCode = (static_cast<uintptr_t>(message->lParam) >> 16) & 0xFF;
    const unsigned char character = keyCharacters[scanCode];
    if (character == 0) {
        return FALSE;
    }
    // Queued rather than delivered, so WM_CHAR arrives through a later peek, carrying the key's
    // own lParam.
    desktop_queue::post(makeMessage(message->hwnd, WM_CHAR, character, message->lParam));
    return TRUE;
}

LRESULT dispatchMessage(const MSG* message) {
    WindowRecord* window = message != nullptr ? findWindow(message->hwnd) : nullptr;
    return window != nullptr ? callProcedure(*window, message->message, message->wParam, message->lParam) : 0;
}

BOOL postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window is accepted, as a message for the thread itself; a handle that is not in the
    // records is refused.
    if (window != nullptr && findWindow(window) == nullptr) {
        return FALSE;
    }
    desktop_queue::post(makeMessage(window, message, wParam, lParam));
    return TRUE;
}

// Calls the procedure directly, bypassing the queue, and returns its result; an unknown window
// gives 0.
LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = findWindow(window);
    return record != nullptr ? callProcedure(*record, message, wParam, lParam) : 0;
}

void postQuitMessage(int exitCode) { desktop_queue::postQuit(exitCode); }

}  // namespace wayland
