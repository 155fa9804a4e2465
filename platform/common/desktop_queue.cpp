/*
 * Answers each take from two lists and, failing those, from a quit flag. Both lists are searched
 * front to back for the first message that fits the window and the range, which is copied out and
 * erased only on request. The quit message is never stored: it is built from the kept exit code
 * when asked for. Nothing here locks, so all calls belong on one thread.
 */
#include "platform/common/desktop_queue.h"

#include <deque>

namespace desktop_queue {

namespace {

std::deque<MSG> posted;
std::deque<MSG> events;
bool quitPosted = false;
int quitCode = 0;

bool matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
    const bool windowMatches = window == nullptr || message.hwnd == window;
    const bool rangeMatches = (filterMin == 0 && filterMax == 0) ||
                              (message.message >= filterMin && message.message <= filterMax);
    return windowMatches && rangeMatches;
}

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

}  // namespace

void post(const MSG& message) { posted.push_back(message); }

void addEvent(const MSG& message) { events.push_back(message); }

void postQuit(int exitCode) {
    quitPosted = true;
    quitCode = exitCode;
}

bool take(LPMSG message, HWND window, UINT filterMin, UINT filterMax, bool remove, DWORD time, POINT point) {
    if (takeFrom(posted, message, window, filterMin, filterMax, remove) ||
        takeFrom(events, message, window, filterMin, filterMax, remove)) {
        return true;
    }
    const MSG quit = {nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0, time, point};
    // The range applies to the quit message too: asking for 0x100 to 0x109 leaves WM_QUIT (0x12)
    // pending.
    if (!quitPosted || window != nullptr || !matches(quit, nullptr, filterMin, filterMax)) {
        return false;
    }
    *message = quit;
    // A look without removal keeps the quit pending; taking it clears the flag, so it is delivered
    // once.
    quitPosted = !remove;
    return true;
}

void forget(HWND window) {
    for (auto entry = events.begin(); entry != events.end();) {
        entry = entry->hwnd == window ? events.erase(entry) : entry + 1;
    }
}

void reset() {
    posted.clear();
    events.clear();
    quitPosted = false;
    quitCode = 0;
}

}  // namespace desktop_queue
