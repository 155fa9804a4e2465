// The screen saver and display power-down while a window lives. The layer asks the window
// procedure once when the window is shown; while the procedure refuses (does not pass the
// command on to DefWindowProcA), the server's saver is suspended through the MIT-SCREEN-SAVER
// extension and an inhibitor is held on the session bus. The server's suspension covers power
// management (DPMS) too, so a refusal of either command suspends both. The server lifts a
// suspension by itself if the program dies, as a bus service drops the inhibitor.
//
// A rebuild destroys the window before it makes the next: the refusal outlives the last window
// until the next pass, so that the saver never gets a moment (lifting a suspension after a long
// idle time would start it at once).
#include <X11/extensions/scrnsaver.h>

#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

int suspensions = 0;       // live windows whose procedure refused
bool refusalHeld = false;  // the server's suspension (where it has one) and the bus inhibitor
bool serverSuspended = false;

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

void holdRefusal() {
    refusalHeld = true;
    if (saverExtensionPresent()) {
        serverSuspended = true;
        XScreenSaverSuspend(display, True);
        XFlush(display);
    }
    takeSessionInhibitor();
}

}  // namespace

void askScreenSaver(WindowRecord& window) {
    const HWND handle = window.handle;
    const bool saverAllowed = procedureAllows(window, SC_SCREENSAVE, 0);
    const bool powerDownAllowed = findWindow(handle) != nullptr && procedureAllows(window, SC_MONITORPOWER, 2);
    if ((saverAllowed && powerDownAllowed) || findWindow(handle) == nullptr || window.screenSaverSuspended) {
        return;
    }
    window.screenSaverSuspended = true;
    if (suspensions++ == 0 && !refusalHeld) {
        holdRefusal();
    }
}

void releaseScreenSaver(WindowRecord& window) {
    if (window.screenSaverSuspended) {
        window.screenSaverSuspended = false;
        --suspensions;
    }
}

void settleScreenSaver() {
    if (refusalHeld && suspensions == 0) {
        endScreenSaverRefusal();
    }
}

void endScreenSaverRefusal() {
    if (!refusalHeld) {
        return;
    }
    refusalHeld = false;
    if (serverSuspended) {
        serverSuspended = false;
        XScreenSaverSuspend(display, False);
        XFlush(display);
    }
    dropSessionInhibitor();
}

void noteDefaultSystemCommand(HWND window, WPARAM command) {
    WindowRecord* record = findWindow(window);
    if (record != nullptr && (command == SC_SCREENSAVE || command == SC_MONITORPOWER)) {
        record->defaultedScreenSave = true;
    }
}

}  // namespace x11
