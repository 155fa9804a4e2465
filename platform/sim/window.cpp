// Windows of the simulated desktop: created hidden at the asked rectangle, sent their creation,
// size and move messages before the call returns, shown, moved and destroyed.
#include <climits>
#include <cstdint>

#include "platform/common/handle_table.h"
#include "platform/common/window_rect.h"
#include "platform/sim/sim_state.h"

using namespace sim;

// Keeps window records in the desktop's list and runs their class procedures directly, so a
// message sent here has been handled before the call goes on. A handle is the record's index plus
// one, and destroying a window marks its record dead while leaving it in the list. activate and
// giveFocus track the active and focused window by number and send the paired messages. A
// procedure may create windows, which can move the list in memory, so code that needs a record
// after sending a message fetches it by number again.
WindowRecord* sim::liveWindow(HWND window) { return handle_table::live(desktop().windows, window); }

LRESULT sim::sendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = liveWindow(window);
    // Covers null and destroyed windows, so activate and giveFocus need not check that the old
    // window still lives.
    if (record == nullptr) {
        return 0;
    }
    WNDPROC procedure = record->windowClass->procedure;
    line("  -> window %d: message 0x%04x (0x%llx, 0x%llx)", windowNumberOf(window), message,
          static_cast<unsigned long long>(wParam), static_cast<unsigned long long>(lParam));
    return procedure(window, message, wParam, lParam);
}

static int clientWidth(const WindowRecord& window) { return window.rect.right - window.rect.left; }
static int clientHeight(const WindowRecord& window) { return window.rect.bottom - window.rect.top; }

void sim::setPixelsKept(bool kept) { desktop().pixelsKept = kept; }

void sim::sizeBuffers(WindowRecord& window) {
    const bool kept = desktop().pixelsKept;
    // A rectangle with left 100 and right 90 has width -10, which becomes 0 here, as does any size
    // while pixels are not kept.
    const int width = kept && clientWidth(window) > 0 ? clientWidth(window) : 0;
    const int height = kept && clientHeight(window) > 0 ? clientHeight(window) : 0;
    software_gl::sizeTarget(window.back, width, height);
    // Refilled with zeros, so an image shown before a resize is gone until the next swap.
    window.frontBuffer.assign(window.back.colour.size(), 0);
}

static void sendSizeAndMove(HWND window, RECT rect) {
    // MAKELPARAM puts the width in the low 16 bits and the height in the high 16: 640x480 gives
    // 0x01E00280.
    sendToWindow(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rect.right - rect.left, rect.bottom - rect.top));
    sendToWindow(window, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
}

BOOL sim::adjustWindowRect(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    // Windows here are never framed by the platform, so the outer rectangle is the client area.
    line("AdjustWindowRectEx(%d,%d,%d,%d, 0x%x, %d, 0x%x) -> 1", rect->left, rect->top, rect->right, rect->bottom,
          style, menu, exStyle);
    return TRUE;
}

HWND sim::createWindow(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    (void)parent, (void)menu, (void)instance, (void)param;
    const class_table::WindowClass* windowClass = class_table::find(className);
    line("CreateWindowExA(0x%x, \"%s\", \"%s\", 0x%x, %d, %d, %dx%d)", exStyle, className != nullptr ? className : "",
          windowName != nullptr ? windowName : "", style, x, y, width, height);
    if (windowClass == nullptr) {
        line("CreateWindowExA -> null");
        return nullptr;
    }
    WindowRecord record = {};
    record.alive = true;
    record.windowClass = windowClass;
    record.style = style;
    record.rect = window_rect::at(x, y, width, height);
    sizeBuffers(record);
    // Listed before any message goes out, because sendToWindow finds the window through the list.
    desktop().windows.push_back(std::move(record));
    const int number = static_cast<int>(desktop().windows.size());
    HWND window = windowHandleOf(number);
    line("CreateWindowExA -> window %d", number);
    // A procedure that answers -1 to its creation message refuses the window.
    if (sendToWindow(window, WM_CREATE, 0, 0) == -1) {
        // The slot stays, so the refused number is not given to a later window; no size or move
        // message follows.
        desktop().windows[number - 1].alive = false;
        return nullptr;
    }
    sendSizeAndMove(window, desktop().windows[number - 1].rect);
    if (style & WS_VISIBLE) {
        ShowWindow(window, SW_SHOW);
    }
    return window;
}

static void activate(int number) {
    Desktop& state = desktop();
    if (state.activeWindow == number) {
        return;
    }
    if (state.activeWindow != 0) {
        sendToWindow(windowHandleOf(state.activeWindow), WM_ACTIVATE, WA_INACTIVE, 0);
    }
    // Set between the two messages: the old window still counts as active while it is told, and a
    // new window that activates itself in its handler returns early without a second message.
    state.activeWindow = number;
    sendToWindow(windowHandleOf(number), WM_ACTIVATE, WA_ACTIVE, 0);
}

// Returns the number that had focus before, 0 for none. Each message carries the number of the
// other window, as WM_KILLFOCUS and WM_SETFOCUS do on Windows.
static int giveFocus(int number) {
    Desktop& state = desktop();
    const int previous = state.focusWindow;
    if (previous != number) {
        if (previous != 0) {
            sendToWindow(windowHandleOf(previous), WM_KILLFOCUS, static_cast<WPARAM>(number), 0);
        }
        state.focusWindow = number;
        sendToWindow(windowHandleOf(number), WM_SETFOCUS, static_cast<WPARAM>(previous), 0);
    }
    return previous;
}

BOOL sim::showWindow(HWND window, int showCommand) {
    WindowRecord* record = liveWindow(window);
    line("ShowWindow(window %d, %d)", windowNumberOf(window), showCommand);
    if (record == nullptr) {
        return FALSE;
    }
    const BOOL wasVisible = record->visible ? TRUE : FALSE;
    const bool show = showCommand != SW_HIDE;
    if (show != record->visible) {
        // Set before the message, so a nested call with the same command finds nothing to change
        // and sends no second WM_SHOWWINDOW.
        record->visible = show;
        sendToWindow(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    }
    if (show) {
        activate(windowNumberOf(window));
        giveFocus(windowNumberOf(window));
    }
    return wasVisible;
}

BOOL sim::setForegroundWindow(HWND window) {
    line("SetForegroundWindow(window %d)", windowNumberOf(window));
    if (liveWindow(window) == nullptr) {
        return FALSE;
    }
    activate(windowNumberOf(window));
    return TRUE;
}

HWND sim::setFocus(HWND window) {
    line("SetFocus(window %d)", windowNumberOf(window));
    if (liveWindow(window) == nullptr) {
        return nullptr;
    }
    return windowHandleOf(giveFocus(windowNumberOf(window)));
}

BOOL sim::destroyWindow(HWND window) {
    WindowRecord* record = liveWindow(window);
    line("DestroyWindow(window %d) -> %d", windowNumberOf(window), (record != nullptr) ? 1 : 0);
    if (record == nullptr) {
        return FALSE;
    }
    const int number = windowNumberOf(window);
    Desktop& state = desktop();
    if (state.activeWindow == number) {
        // The messages go out while the window is still live, since sendToWindow drops those for a
        // dead one. No other window is activated in its place.
        sendToWindow(window, WM_ACTIVATE, WA_INACTIVE, 0);
        state.activeWindow = 0;
    }
    if (state.focusWindow == number) {
        sendToWindow(window, WM_KILLFOCUS, 0, 0);
        state.focusWindow = 0;
    }
    sendToWindow(window, WM_DESTROY, 0, 0);
    sendToWindow(window, WM_NCDESTROY, 0, 0);
    record = &state.windows[number - 1];  // the procedure may have created windows meanwhile
    // Has to precede clearing alive and the buffers: it checks for a live window and takes over
    // the front buffer.
    keepShownImage(*record);
    record->alive = false;
    record->visible = false;
    record->deviceContextHeld = false;
    // Assigning empty vectors gives the memory back, as the dead record stays in the list.
    record->back.colour = std::vector<unsigned char>();
    record->back.depth = std::vector<float>();
    record->frontBuffer = std::vector<unsigned char>();
    if (state.currentDrawable == number) {
        state.currentDrawable = 0;  // the context stays current, with nothing to draw into
    }
    return TRUE;
}

BOOL sim::moveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    WindowRecord* record = liveWindow(window);
    line("MoveWindow(window %d, %d, %d, %dx%d, %d)", windowNumberOf(window), x, y, width, height, repaint);
    if (record == nullptr) {
        return FALSE;
    }
    // Compared before the rectangle is replaced. A plain move keeps the buffers and so the shown
    // image, but WM_SIZE is sent either way.
    const bool resized = width != clientWidth(*record) || height != clientHeight(*record);
    record->rect = window_rect::at(x, y, width, height);
    if (resized) {
        sizeBuffers(*record);
    }
    sendSizeAndMove(window, record->rect);
    return TRUE;
}

bool sim::setWindowRect(HWND window, RECT rect) {
    WindowRecord* record = liveWindow(window);
    if (record == nullptr) {
        return false;
    }
    record->rect = rect;
    return true;
}

BOOL sim::windowRect(HWND window, LPRECT rect) {
    const WindowRecord* record = liveWindow(window);
    // The caller's rectangle is left unwritten for a dead window.
    if (record == nullptr) {
        return FALSE;
    }
    *rect = record->rect;
    return TRUE;
}

// The default handling of a system command: the screen-saver and monitor-power commands act.
void sim::defaultSystemCommand(HWND, WPARAM command) {
    if (command == SC_SCREENSAVE || command == SC_MONITORPOWER) {
        // Nothing is started; both commands just raise the one count.
        desktop().screenSaverStarts += 1;
    }
}
