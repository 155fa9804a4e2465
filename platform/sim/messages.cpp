// The thread's message queue in the simulated desktop: the shared queue of posted messages, and
// the messages scripted to arrive at a pass; never waits.
#include "platform/common/message_queue.h"
#include "platform/sim/sim_state.h"

using namespace sim;

// Feeds a program's message loop from two sources: messages it posts itself, and messages scripted
// for a pass. The script is a list sorted by pass with a cursor, nextScheduled, and peekMessage
// first moves the due entries into the shared queue, then takes from it. Posted messages wait
// there until peeked and dispatched, while sendMessage and dispatchMessage run the window's
// procedure at once through sendToWindow.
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
    // Walks back past later passes alone: with passes 1, 3, 3 listed, a new 2 goes to index 1 and
    // a new 3 to index 3.
    while (at > 0 && scheduled[at - 1].pass > pass) {
        --at;
    }
    scheduled.insert(scheduled.begin() + static_cast<long>(at), ScheduledMessage{pass, toWindow, message, wParam, lParam});
}

void sim::deliverScheduledMessages() {
    while (nextScheduled < scheduled.size() && scheduled[nextScheduled].pass <= currentPass()) {
        const ScheduledMessage& item = scheduled[nextScheduled++];
        // A quit for the thread takes the same route as postQuitMessage, with wParam as the exit
        // code.
        if (item.message == WM_QUIT && !item.toWindow) {
            message_queue::postQuit(static_cast<int>(item.wParam));
            continue;
        }
        // The window is looked up at delivery, so the script can be written before any window
        // exists; with none alive the message goes to the thread.
        message_queue::post(item.toWindow ? newestLiveWindow() : nullptr, item.message, item.wParam, item.lParam);
    }
}

BOOL sim::peekMessage(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    deliverScheduledMessages();
    const bool found = message_queue::take(message, window, filterMin, filterMax, (removeMessage & PM_REMOVE) != 0);
    if (found) {
        line("PeekMessageA -> message 0x%04x for window %d", message->message, windowNumberOf(message->hwnd));
    } else {
        line("PeekMessageA -> none");
    }
    return found ? TRUE : FALSE;
}

BOOL sim::translateMessage(const MSG* message) {
    // No keyboard layout here: key messages make no character messages.
    line("TranslateMessage(0x%04x) -> 0", message != nullptr ? message->message : 0u);
    return FALSE;
}

LRESULT sim::dispatchMessage(const MSG* message) {
    line("DispatchMessageA(0x%04x, window %d)", message->message, windowNumberOf(message->hwnd));
    // Thread messages have no window and so no procedure to run.
    if (message->hwnd == nullptr) {
        return 0;
    }
    return sendToWindow(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL sim::postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null is accepted and means the thread's queue; a dead window is refused.
    const bool valid = window == nullptr || liveWindow(window) != nullptr;
    const BOOL result = (valid && message_queue::post(window, message, wParam, lParam)) ? TRUE : FALSE;
    line("PostMessageA(window %d, 0x%04x) -> %d", windowNumberOf(window), message, result);
    return result;
}

LRESULT sim::sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return sendToWindow(window, message, wParam, lParam);
}

void sim::postQuitMessage(int exitCode) {
    line("PostQuitMessage(%d)", exitCode);
    message_queue::postQuit(exitCode);
}
