// The thread's message queue on the page: posted messages in order, then the quit message; never
// waits. Keys and buttons are polled, not queued. A fixed ring, so that posting takes no memory.
#include "platform/web/web_layer.h"

using namespace web;

static const int queueCapacity = 256;
static MSG queue[queueCapacity];
static int queueHead = 0;
static int queueLength = 0;
static bool quitPosted = false;
static int quitCode = 0;

static bool wanted(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
    const bool anyMessage = filterMin == 0 && filterMax == 0;
    return (window == nullptr || message.hwnd == window) &&
           (anyMessage || (message.message >= filterMin && message.message <= filterMax));
}

static MSG& queued(int offset) { return queue[(queueHead + offset) % queueCapacity]; }

static bool takeQueued(LPMSG message, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    for (int offset = 0; offset < queueLength; ++offset) {
        if (!wanted(queued(offset), window, filterMin, filterMax)) {
            continue;
        }
        *message = queued(offset);
        if (remove) {
            for (int later = offset; later + 1 < queueLength; ++later) {
                queued(later) = queued(later + 1);
            }
            queueLength -= 1;
        }
        return true;
    }
    return false;
}

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    enter(fault_injection::opPeekMessageA);
    const bool remove = (removeMessage & PM_REMOVE) != 0;
    if (takeQueued(message, window, filterMin, filterMax, remove)) {
        return TRUE;
    }
    if (quitPosted && filterMin == 0 && filterMax == 0) {
        *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0, 0, POINT{0, 0}};
        quitPosted = !remove;
        return TRUE;
    }
    return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG*) {
    enter(fault_injection::opTranslateMessage);
    // No key messages are queued here, so none becomes a character message.
    return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* message) {
    enter(fault_injection::opDispatchMessageA);
    return message->hwnd == nullptr ? 0 : sendToWindow(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool fails = enter(fault_injection::opPostMessageA);
    if (fails || (window != nullptr && liveWindow(window) == nullptr) || queueLength == queueCapacity) {
        return FALSE;  // a full queue refuses, as on the original platform
    }
    queued(queueLength) = MSG{window, message, wParam, lParam, 0, POINT{0, 0}};
    queueLength += 1;
    return TRUE;
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    enter(fault_injection::opSendMessageA);
    return sendToWindow(window, message, wParam, lParam);
}

void WINAPI PostQuitMessage(int exitCode) {
    enter(fault_injection::opPostQuitMessage);
    quitPosted = true;
    quitCode = exitCode;
}
