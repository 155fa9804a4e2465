// The thread's message queue on the page: the shared queue of posted messages; never waits. Keys
// and buttons are polled, not queued.
#include "platform/common/message_queue.h"
#include "platform/web/web_layer.h"

using namespace web;

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    enter(fault_injection::opPeekMessageA);
    return message_queue::take(message, window, filterMin, filterMax, (removeMessage & PM_REMOVE) != 0) ? TRUE : FALSE;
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
    const bool valid = window == nullptr || liveWindow(window) != nullptr;
    return (!fails && valid && message_queue::post(window, message, wParam, lParam)) ? TRUE : FALSE;
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    enter(fault_injection::opSendMessageA);
    return sendToWindow(window, message, wParam, lParam);
}

void WINAPI PostQuitMessage(int exitCode) {
    enter(fault_injection::opPostQuitMessage);
    message_queue::postQuit(exitCode);
}
