// Keeping the screen awake while a window refuses the screen saver (the face asks the window's
// procedure, platform/common/screen_saver_question.h): the server's saver is suspended through
// the MIT-SCREEN-SAVER extension and an inhibitor is held on the session bus. The server's
// suspension covers power management (DPMS) too, so a refusal of either command suspends both.
// The server lifts a suspension by itself if the program dies, as a bus service drops the
// inhibitor.
#include <X11/extensions/scrnsaver.h>

#include "platform/common/session_inhibitor.h"
#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

bool held = false;             // the server's suspension (where it has one) and the bus inhibitor
bool serverSuspended = false;

bool saverExtensionPresent() {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return XScreenSaverQueryExtension(display, &eventBase, &errorBase) &&
           XScreenSaverQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 1));
}

void holdRefusal() {
    held = true;
    if (saverExtensionPresent()) {
        serverSuspended = true;
        XScreenSaverSuspend(display, True);
        XFlush(display);
    }
    session_inhibitor::take();
}

// Once only, however often it is asked (the run's end, then the display's closing).
void endRefusal() {
    if (!held) {
        return;
    }
    held = false;
    if (serverSuspended) {
        serverSuspended = false;
        if (display != nullptr) {
            XScreenSaverSuspend(display, False);
            XFlush(display);
        }
    }
    session_inhibitor::drop();
}

}  // namespace

void holdScreenAwake(bool hold) {
    if (hold && !held) {
        holdRefusal();
    } else if (!hold) {
        endRefusal();
    }
}

}  // namespace x11
