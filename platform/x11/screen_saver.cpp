// The screen saver and display power-down while a window lives. The layer asks the window
// procedure once when the window is shown; while the procedure refuses (does not pass the
// command on to DefWindowProcA), the server's saver is suspended through the MIT-SCREEN-SAVER
// extension. Its suspension covers power management (DPMS) too, so a refusal of either command
// suspends both. The server lifts a suspension by itself if the program dies.
#include <X11/extensions/scrnsaver.h>

#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

int suspensions = 0;  // live windows whose procedure refused

bool saverExtensionPresent() {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return XScreenSaverQueryExtension(display, &eventBase, &errorBase) &&
           XScreenSaverQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 1));
}

// True when the procedure passed the command on to the default handling.
bool procedureAllows(WindowRecord& window, WPARAM command, LPARAM lParam) {
    window.defaultedScreenSave = false;
    callProcedure(window, WM_SYSCOMMAND, command, lParam);
    WindowRecord* live = findWindow(window.handle);
    return live == nullptr || live->defaultedScreenSave;
}

}  // namespace

void askScreenSaver(WindowRecord& window) {
    const HWND handle = window.handle;
    const bool saverAllowed = procedureAllows(window, SC_SCREENSAVE, 0);
    const bool powerDownAllowed = findWindow(handle) != nullptr && procedureAllows(window, SC_MONITORPOWER, 2);
    if ((saverAllowed && powerDownAllowed) || findWindow(handle) == nullptr || window.screenSaverSuspended ||
        !saverExtensionPresent()) {
        return;
    }
    window.screenSaverSuspended = true;
    if (suspensions++ == 0) {
        XScreenSaverSuspend(display, True);
        XFlush(display);
    }
}

void releaseScreenSaver(WindowRecord& window) {
    if (!window.screenSaverSuspended) {
        return;
    }
    window.screenSaverSuspended = false;
    if (--suspensions == 0) {
        XScreenSaverSuspend(display, False);
        XFlush(display);
    }
}

void noteDefaultSystemCommand(HWND window, WPARAM command) {
    WindowRecord* record = findWindow(window);
    if (record != nullptr && (command == SC_SCREENSAVE || command == SC_MONITORPOWER)) {
        record->defaultedScreenSave = true;
    }
}

}  // namespace x11
