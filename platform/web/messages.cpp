// The thread's message queue on the page: the shared queue of posted messages; never waits. Keys
// and buttons are polled, not queued.
#include "platform/common/message_queue.h"
#include "platform/web/web_layer.h"

BOOL web::peekMessage(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    return message_queue::take(message, window, filterMin, filterMax, (removeMessage & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// No key messages are queued here, so none becomes a character message.
BOOL web::translateMessage(const MSG*) { return FALSE; }

LRESULT web::dispatchMessage(const MSG* message) {
    return message->hwnd == nullptr ? 0 : sendToWindow(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL web::postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool valid = window == nullptr || liveWindow(window) != nullptr;
    return (valid && message_queue::post(window, message, wParam, lParam)) ? TRUE : FALSE;
}

LRESULT web::sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return sendToWindow(window, message, wParam, lParam);
}

void web::postQuitMessage(int exitCode) { message_queue::postQuit(exitCode); }
