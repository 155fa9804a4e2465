// The thread's message queue in the simulated desktop: posted messages in order, then the quit
// message; never waits. A fixed ring, so that posting takes no memory during a run.
#include "platform/sim/sim_state.h"

using namespace sim;

static const int queueCapacity = 256;
static MSG queue[queueCapacity];
static int queueHead = 0;
static int queueLength = 0;
static bool quitPosted = false;
static int quitCode = 0;

struct ScheduledMessage {
    int pass;
    bool toWindow;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
static std::vector<ScheduledMessage> scheduled;
static size_t nextScheduled = 0;

void sim::resetMessages() {
    queueHead = 0;
    queueLength = 0;
    quitPosted = false;
    quitCode = 0;
    scheduled.clear();
    nextScheduled = 0;
}

static bool enqueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (queueLength == queueCapacity) {
        return false;  // a full queue refuses, as on the original platform
    }
    MSG& slot = queue[(queueHead + queueLength) % queueCapacity];
    slot = MSG{window, message, wParam, lParam, 0, POINT{0, 0}};
    queueLength += 1;
    return true;
}

static HWND newestLiveWindow() {
    const std::vector<WindowRecord>& windows = desktop().windows;
    for (size_t number = windows.size(); number >= 1; --number) {
        if (windows[number - 1].alive) {
            return windowHandleOf(static_cast<int>(number));
        }
    }
    return nullptr;
}

void sim::postAtPass(int pass, bool toWindow, UINT message, WPARAM wParam, LPARAM lParam) {
    // Kept in pass order; messages of one pass keep the order they were scripted in.
    size_t at = scheduled.size();
    while (at > 0 && scheduled[at - 1].pass > pass) {
        --at;
    }
    scheduled.insert(scheduled.begin() + static_cast<long>(at), ScheduledMessage{pass, toWindow, message, wParam, lParam});
}

void sim::deliverScheduledMessages() {
    while (nextScheduled < scheduled.size() && scheduled[nextScheduled].pass <= currentPass()) {
        const ScheduledMessage& item = scheduled[nextScheduled++];
        if (item.message == WM_QUIT && !item.toWindow) {
            quitPosted = true;
            quitCode = static_cast<int>(item.wParam);
            continue;
        }
        enqueue(item.toWindow ? newestLiveWindow() : nullptr, item.message, item.wParam, item.lParam);
    }
}

static bool matchesFilter(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
    if (window != nullptr && message.hwnd != window) {
        return false;
    }
    if (filterMin == 0 && filterMax == 0) {
        return true;
    }
    return message.message >= filterMin && message.message <= filterMax;
}

static bool takeQueued(LPMSG message, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    for (int offset = 0; offset < queueLength; ++offset) {
        const int index = (queueHead + offset) % queueCapacity;
        if (!matchesFilter(queue[index], window, filterMin, filterMax)) {
            continue;
        }
        *message = queue[index];
        if (remove) {
            for (int later = offset; later + 1 < queueLength; ++later) {
                queue[(queueHead + later) % queueCapacity] = queue[(queueHead + later + 1) % queueCapacity];
            }
            queueLength -= 1;
        }
        return true;
    }
    return false;
}

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    enter(opPeekMessageA);
    deliverScheduledMessages();
    const bool remove = (removeMessage & PM_REMOVE) != 0;
    bool found = takeQueued(message, window, filterMin, filterMax, remove);
    const bool quitWanted = filterMin == 0 && filterMax == 0;
    if (!found && quitPosted && quitWanted) {
        *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0, 0, POINT{0, 0}};
        quitPosted = !remove;
        found = true;
    }
    if (found) {
        trace("PeekMessageA -> message 0x%04x for window %d", message->message, windowNumberOf(message->hwnd));
    } else {
        trace("PeekMessageA -> none");
    }
    return found ? TRUE : FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* message) {
    enter(opTranslateMessage);
    // No keyboard layout here: key messages make no character messages.
    trace("TranslateMessage(0x%04x) -> 0", message != nullptr ? message->message : 0u);
    return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* message) {
    enter(opDispatchMessageA);
    trace("DispatchMessageA(0x%04x, window %d)", message->message, windowNumberOf(message->hwnd));
    if (message->hwnd == nullptr) {
        return 0;
    }
    return sendToWindow(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool fails = enter(opPostMessageA);
    const bool valid = window == nullptr || liveWindow(window) != nullptr;
    const BOOL result = (!fails && valid && enqueue(window, message, wParam, lParam)) ? TRUE : FALSE;
    trace("PostMessageA(window %d, 0x%04x) -> %d", windowNumberOf(window), message, result);
    return result;
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    enter(opSendMessageA);
    trace("SendMessageA(window %d, 0x%04x)", windowNumberOf(window), message);
    return sendToWindow(window, message, wParam, lParam);
}

void WINAPI PostQuitMessage(int exitCode) {
    enter(opPostQuitMessage);
    trace("PostQuitMessage(%d)", exitCode);
    quitPosted = true;
    quitCode = exitCode;
}
