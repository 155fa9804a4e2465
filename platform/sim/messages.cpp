// The thread's message queue in the simulated desktop: the shared queue of posted messages, and
// the messages scripted to arrive at a pass; never waits.
#include "platform/common/message_queue.h"
#include "platform/sim/sim_state.h"

using namespace sim;

// Feeds a script of timed messages into the shared queue and offers the Windows calls that post,
// take and dispatch. The script is sorted by pass, and an index marks the first entry not yet
// delivered. PeekMessageA moves due entries into the queue before it looks there, so a message can
// be taken in the very call that finds it due. Dispatching and sending go straight to the window
// without the queue.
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
    message_queue::reset();
    scheduled.clear();
    nextScheduled = 0;
}

static HWND newestLiveWindow() {
    const std::vector<WindowRecord>& windows = desktop().windows;
    // Counts from the size down to 1, not to 0, because window numbers start at 1 and an unsigned
    // index would wrap below 0.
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

// Catches up on every pass up to the current one: with entries at 3, 5 and 9, a first call in pass
// 6 delivers two and leaves the index at the third. Entries stay in the list, and the index alone
// keeps them from being sent twice.
void sim::deliverScheduledMessages() {
    while (nextScheduled < scheduled.size() && scheduled[nextScheduled].pass <= currentPass()) {
        const ScheduledMessage& item = scheduled[nextScheduled++];
        // A quit for the thread takes the same path as PostQuitMessage, with wParam as the exit
        // code.
        if (item.message == WM_QUIT && !item.toWindow) {
            message_queue::postQuit(static_cast<int>(item.wParam));
            continue;
        }
        // The window is chosen at delivery, so a script may name one that does not exist yet. With
        // no live window the message goes to the thread.
        message_queue::post(item.toWindow ? newestLiveWindow() : nullptr, item.message, item.wParam, item.lParam);
    }
}

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    enter(opPeekMessageA);
    deliverScheduledMessages();
    // Without PM_REMOVE the message stays queued, and the next call can find it again.
    const bool found = message_queue::take(message, window, filterMin, filterMax, (removeMessage & PM_REMOVE) != 0);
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
    // A message for the thread has no window procedure to go to.
    if (message->hwnd == nullptr) {
        return 0;
    }
    return sendToWindow(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool fails = enter(opPostMessageA);
    // A null window is valid and means the thread itself, but the handle of a window no longer
    // live is refused and nothing is queued.
    const bool valid = window == nullptr || liveWindow(window) != nullptr;
    const BOOL result = (!fails && valid && message_queue::post(window, message, wParam, lParam)) ? TRUE : FALSE;
    trace("PostMessageA(window %d, 0x%04x) -> %d", windowNumberOf(window), message, result);
    return result;
}

// The result comes from the window directly, so a sent message overtakes those still waiting in
// the queue.
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    enter(opSendMessageA);
    trace("SendMessageA(window %d, 0x%04x)", windowNumberOf(window), message);
    return sendToWindow(window, message, wParam, lParam);
}

void WINAPI PostQuitMessage(int exitCode) {
    enter(opPostQuitMessage);
    trace("PostQuitMessage(%d)", exitCode);
    message_queue::postQuit(exitCode);
}
