// The platform's module, class and window functions: each is checked (face::enter), answered by
// the backend, and noted where a rule needs it (the window's asked place, the screen-saver
// question, a played window place).
#include <vector>

#include "platform/common/call_trace.h"
#include "platform/common/demo_playback.h"
#include "platform/common/demo_recording.h"
#include "platform/common/face.h"
#include "platform/common/pass_clock.h"
#include "platform/common/screen_saver_question.h"
#include "platform/common/window_rect.h"

using namespace fault_injection;

namespace {

std::vector<face::WindowNote> notes;  // the live windows made through CreateWindowExA
// While CreateWindowExA runs: the place asked, for a window shown before the call returns
// (WS_VISIBLE), whose note is made then.
bool creating = false;
RECT creatingRect = {0, 0, 0, 0};

void noteNewWindow(HWND window, const RECT& asked) {
    if (window != nullptr && face::windowNote(window) == nullptr) {
        notes.push_back(face::WindowNote{window, true, asked, false, false});
    }
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void forgetWindow(HWND window) {
    for (auto note = notes.begin(); note != notes.end(); ++note) {
        if (note->handle == window) {
            notes.erase(note);
            return;
        }
    }
}

}  // namespace

namespace face {

WindowNote* windowNote(HWND window) {
    for (WindowNote& note : notes) {
        if (note.handle == window) {
            return &note;
        }
    }
    return nullptr;
}

void resetWindows() {
    notes.clear();
    creating = false;
}

}  // namespace face

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    return face::failable<HMODULE>(opGetModuleHandleA, [&] { return face::backend().moduleHandle(moduleName); });
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    return face::failable<HICON>(opLoadIconA, [&] { return face::backend().loadIcon(instance, name); });
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    return face::failable<HCURSOR>(opLoadCursorA, [&] { return face::backend().loadCursor(instance, name); });
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
    return face::failable<ATOM>(opRegisterClassA, [&] { return face::backend().registerClass(windowClass); });
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    return face::failable<BOOL>(opUnregisterClassA, [&] { return face::backend().unregisterClass(className, instance); });
}

BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    face::enter(opAdjustWindowRectEx);
    return face::backend().adjustWindowRect(rect, style, menu, exStyle);
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    const RECT asked = window_rect::at(x, y, width, height);
    creating = true;
    creatingRect = asked;
    const HWND window = face::failable<HWND>(opCreateWindowExA, [&] {
        return face::backend().createWindow(exStyle, className, windowName, style, x, y, width, height, parent, menu,
                                            instance, param);
    });
    creating = false;
    noteNewWindow(window, asked);
    return window;
}

BOOL WINAPI ShowWindow(HWND window, int showCommand) {
    face::enter(opShowWindow);
    const PlatformBackend& backend = face::backend();
    const BOOL wasVisible = backend.showWindow(window, showCommand);
    if (creating && wasVisible == FALSE && showCommand != SW_HIDE) {
        // Shown from inside CreateWindowExA (WS_VISIBLE): the window is the one being made.
        noteNewWindow(window, creatingRect);
    }
    if (backend.asksScreenSaver && showCommand != SW_HIDE && !wasVisible) {
        screen_saver_question::ask(window);
    }
    return wasVisible;
}

BOOL WINAPI SetForegroundWindow(HWND window) {
    face::enter(opSetForegroundWindow);
    return face::backend().setForegroundWindow(window);
}

HWND WINAPI SetFocus(HWND window) {
    face::enter(opSetFocus);
    return face::backend().setFocus(window);
}

BOOL WINAPI DestroyWindow(HWND window) {
    int number = 0;
    if (face::enter(opDestroyWindow, &number)) {
        return FALSE;
    }
    const bool known = face::windowNote(window) != nullptr;
    const BOOL destroyed = face::backend().destroyWindow(window);
    if (known && face::windowNote(window) != nullptr) {
        // Gone whatever the system said: the backend forgets a window it could not take down.
        screen_saver_question::release(window);
        forgetWindow(window);
    }
    if (!destroyed) {
        face::noteRealFailure(opDestroyWindow, number);
    }
    return destroyed;
}

BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    face::enter(opMoveWindow);
    if (face::WindowNote* note = face::windowNote(window)) {
        note->placeAsked = true;
        note->askedRect = window_rect::at(x, y, width, height);
    }
    return face::backend().moveWindow(window, x, y, width, height, repaint);
}

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
    face::enter(opGetWindowRect);
    if (rect == nullptr || !face::backend().windowRect(window, rect)) {
        call_trace::line("GetWindowRect(window %d) -> 0", face::windowNumber(window));
        return FALSE;
    }
    const face::WindowNote* note = face::windowNote(window);
    if (note != nullptr && note->placeAsked) {
        const int pass = pass_clock::current();
        if (demo_playback::playing() && !demo_playback::placedRect(pass, rect)) {
            // The recorded place where there is one, else the place asked.
            *rect = note->askedRect;
        }
        if (demo_recording::active() && !sameRect(*rect, note->askedRect)) {
            demo_recording::notePlaced(pass, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        }
    }
    call_trace::line("GetWindowRect(window %d) -> %d,%d,%d,%d", face::windowNumber(window), rect->left, rect->top,
                     rect->right, rect->bottom);
    return TRUE;
}

// The default handling: a close request destroys the window; the close command asks for it; the
// screen-saver and power commands reaching it allow them; everything else answers 0.
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    face::enter(opDefWindowProcA);
    call_trace::line("DefWindowProcA(window %d, 0x%04x, 0x%llx)", face::windowNumber(window), message,
                     static_cast<unsigned long long>(wParam));
    if (message == WM_CLOSE) {
        DestroyWindow(window);
    } else if (message == WM_SYSCOMMAND) {
        const WPARAM command = wParam & 0xFFF0;
        if (command == SC_CLOSE) {
            face::backend().sendMessage(window, WM_CLOSE, 0, 0);
        } else {
            screen_saver_question::noteDefaulted(window, command);
            face::backend().defaultSystemCommand(window, command);
        }
    }
    return 0;
}
