// The platform's message functions: the thread's queue, sending, and the message box. The look at
// the queue is the pass's safe point: a stop signal noted meanwhile is acted on there, and a
// screen-saver refusal that no window holds any more ends there.
#include "platform/common/call_trace.h"
#include "platform/common/face.h"
#include "platform/common/screen_saver_question.h"

using namespace fault_injection;

namespace {

void (*safePointCheck)() = nullptr;

}  // namespace

namespace face {

void setSafePoint(void (*check)()) { safePointCheck = check; }

void safePoint() {
    if (safePointCheck != nullptr) {
        safePointCheck();
    }
}

}  // namespace face

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    face::enter(opPeekMessageA);
    face::safePoint();
    screen_saver_question::settle();
    return face::backend().peekMessage(message, window, filterMin, filterMax, removeMessage);
}

BOOL WINAPI TranslateMessage(const MSG* message) {
    face::enter(opTranslateMessage);
    return face::backend().translateMessage(message);
}

LRESULT WINAPI DispatchMessageA(const MSG* message) {
    face::enter(opDispatchMessageA);
    return face::backend().dispatchMessage(message);
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return face::failable<BOOL>(opPostMessageA, [&] { return face::backend().postMessage(window, message, wParam, lParam); });
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    face::enter(opSendMessageA);
    call_trace::line("SendMessageA(window %d, 0x%04x)", face::windowNumber(window), message);
    return face::backend().sendMessage(window, message, wParam, lParam);
}

void WINAPI PostQuitMessage(int exitCode) {
    face::enter(opPostQuitMessage);
    face::backend().postQuitMessage(exitCode);
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    face::enter(opMessageBoxA);
    return face::backend().messageBox(owner, text, caption, type);
}
