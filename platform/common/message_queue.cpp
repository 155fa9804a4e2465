/*
 * Keeps posted messages in order of arrival and hands them out through a window and range filter.
 * post appends at the end; take searches from the oldest and closes the gap when it removes one.
 * The quit request is a flag and a code outside the ring, so a full ring cannot refuse it, and
 * take comes to it only when no queued message matches.
 */
#include "platform/common/message_queue.h"

namespace message_queue {

namespace {

const int capacity = 256;
MSG ring[capacity];
int head = 0;
int length = 0;
bool quitPosted = false;
int quitCode = 0;

MSG& queued(int offset) { return ring[(head + offset) % capacity]; }

bool wanted(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
    if (window != nullptr && message.hwnd != window) {
        return false;
    }
    return (filterMin == 0 && filterMax == 0) || (message.message >= filterMin && message.message <= filterMax);
}

}  // namespace

bool post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (length == capacity) {
        return false;
    }
    queued(length) = MSG{window, message, wParam, lParam, 0, POINT{0, 0}};
    length += 1;
    return true;
}

void postQuit(int exitCode) {
    quitPosted = true;
    quitCode = exitCode;
}

bool take(LPMSG message, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    for (int offset = 0; offset < length; ++offset) {
        if (!wanted(queued(offset), window, filterMin, filterMax)) {
            continue;
        }
        *message = queued(offset);
        if (remove) {
            // Later entries move down one place, keeping their order: removing offset 1 of 3
            // brings entry 2 to 1.
            for (int later = offset; later + 1 < length; ++later) {
                queued(later) = queued(later + 1);
            }
            length -= 1;
        }
        return true;
    }
    if (quitPosted && filterMin == 0 && filterMax == 0) {
        *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0, 0, POINT{0, 0}};
        // A look without removal leaves the quit posted for the next call.
        quitPosted = !remove;
        return true;
    }
    return false;
}

void reset() {
    head = 0;
    length = 0;
    quitPosted = false;
    quitCode = 0;
}

}  // namespace message_queue
