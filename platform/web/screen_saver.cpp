// The screen saver while a window lives. When the window is shown the layer asks its procedure;
// while the procedure refuses (does not pass the command on to DefWindowProcA) the page holds a
// screen wake lock, so that the display neither dims nor locks.
#include "platform/web/page.h"
#include "platform/web/web_layer.h"

namespace web {

static int wakefulWindows = 0;

// True when the procedure passed the command on to the default handling.
static bool procedureAllows(HWND window, WPARAM command, LPARAM lParam) {
    liveWindow(window)->defaultedScreenSave = false;
    sendToWindow(window, WM_SYSCOMMAND, command, lParam);
    const WindowRecord* record = liveWindow(window);
    return record == nullptr || record->defaultedScreenSave;
}

void askScreenSaver(HWND window) {
    const WindowRecord* record = liveWindow(window);
    if (record == nullptr || record->keepsScreenAwake) {
        return;
    }
    const bool saverAllowed = procedureAllows(window, SC_SCREENSAVE, 0);
    const bool powerDownAllowed = liveWindow(window) != nullptr && procedureAllows(window, SC_MONITORPOWER, 2);
    WindowRecord* asked = liveWindow(window);
    if (asked == nullptr || (saverAllowed && powerDownAllowed)) {
        return;
    }
    asked->keepsScreenAwake = true;
    if (wakefulWindows++ == 0) {
        tarnive_keep_awake(1);
    }
}

void releaseScreenSaver(WindowRecord& window) {
    if (!window.keepsScreenAwake) {
        return;
    }
    window.keepsScreenAwake = false;
    if (--wakefulWindows == 0) {
        tarnive_keep_awake(0);
    }
}

void noteDefaultSystemCommand(HWND window, WPARAM command) {
    WindowRecord* record = liveWindow(window);
    if (record != nullptr && (command == SC_SCREENSAVE || command == SC_MONITORPOWER)) {
        record->defaultedScreenSave = true;
    }
}

}  // namespace web
