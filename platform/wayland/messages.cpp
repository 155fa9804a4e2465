// The thread's message queue: messages posted by the program first (the shared queue), then the
// window messages made from the compositor's events (window.cpp, input.cpp), then the quit
// message. Never waits.
#include <time.h>

#include <cstdint>
#include <deque>

#include "platform/common/message_queue.h"
#include "platform/wayland/wayland_layer.h"

namespace wayland {

namespace {

std::deque<MSG> eventMessages;

// The character each key produced when last pressed, for TranslateMessage, by scan code.
unsigned char keyCharacters[256];

MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return MSG{window, message, wParam, lParam, static_cast<DWORD>(monotonicMilliseconds()), lastKnownPointer()};
}

bool matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
    const bool windowMatches = window == nullptr || message.hwnd == window;
    const bool rangeMatches = (filterMin == 0 && filterMax == 0) ||
                              (message.message >= filterMin && message.message <= filterMax);
    return windowMatches && rangeMatches;
}

bool takeEventMessage(LPMSG message, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    for (auto entry = eventMessages.begin(); entry != eventMessages.end(); ++entry) {
        if (matches(*entry, window, filterMin, filterMax)) {
            *message = *entry;
            if (remove) {
                eventMessages.erase(entry);
            }
            return true;
        }
    }
    return false;
}

}  // namespace

long long monotonicMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void noteKeyCharacter(unsigned int scanCode, unsigned char character) { keyCharacters[scanCode & 0xFF] = character; }

void queueEventMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    eventMessages.push_back(makeMessage(window, message, wParam, lParam));
}

void forgetEventMessages(HWND window) {
    for (auto entry = eventMessages.begin(); entry != eventMessages.end();) {
        entry = entry->hwnd == window ? eventMessages.erase(entry) : entry + 1;
    }
}

BOOL peekMessage(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    if (message == nullptr) {
        return FALSE;
    }
    pumpEvents();
    const bool remove = (removeMessage & PM_REMOVE) != 0;
    // The shared queue gives its quit message whenever no range is asked: a whole range keeps it
    // for after the compositor's messages.
    const bool anyRange = filterMin == 0 && filterMax == 0;
    if (message_queue::take(message, window, filterMin, anyRange ? 0xFFFFFFFFu : filterMax, remove)) {
        message->time = static_cast<DWORD>(monotonicMilliseconds());
        message->pt = lastKnownPointer();
        return TRUE;
    }
    if (takeEventMessage(message, window, filterMin, filterMax, remove)) {
        return TRUE;
    }
    if (window == nullptr && anyRange && message_queue::take(message, nullptr, 0, 0, remove)) {
        message->time = static_cast<DWORD>(monotonicMilliseconds());
        message->pt = lastKnownPointer();
        return TRUE;
    }
    return FALSE;
}

BOOL translateMessage(const MSG* message) {
    if (message == nullptr || message->message != WM_KEYDOWN) {
        return FALSE;
    }
    const unsigned scanCode = (static_cast<uintptr_t>(message->lParam) >> 16) & 0xFF;
    const unsigned char character = keyCharacters[scanCode];
    if (character == 0) {
        return FALSE;
    }
    return message_queue::post(message->hwnd, WM_CHAR, character, message->lParam) ? TRUE : FALSE;
}

LRESULT dispatchMessage(const MSG* message) {
    WindowRecord* window = message != nullptr ? findWindow(message->hwnd) : nullptr;
    return window != nullptr ? callProcedure(*window, message->message, message->wParam, message->lParam) : 0;
}

BOOL postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != nullptr && findWindow(window) == nullptr) {
        return FALSE;
    }
    return message_queue::post(window, message, wParam, lParam) ? TRUE : FALSE;
}

LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = findWindow(window);
    return record != nullptr ? callProcedure(*record, message, wParam, lParam) : 0;
}

void postQuitMessage(int exitCode) { message_queue::postQuit(exitCode); }

}  // namespace wayland
