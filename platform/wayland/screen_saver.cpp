// Keeping the screen awake while a window refuses the screen saver (the face asks the window's
// procedure, platform/common/screen_saver_question.h): an idle inhibitor on each of our windows'
// surfaces where the compositor offers the protocol (it holds while the surface is shown), made
// again on each new window while the refusal lasts, so a rebuilt window keeps it; where it is not
// offered, the session bus's inhibitor. A compositor drops the inhibitors of a client that dies.
#include "idle-inhibit-unstable-v1-client.h"
#include "platform/common/session_inhibitor.h"
#include "platform/wayland/wayland_layer.h"

namespace wayland {

namespace {

bool held = false;
bool busHeld = false;
std::map<HWND, zwp_idle_inhibitor_v1*> inhibitors;

void inhibit(WindowRecord& window) {
    if (idleInhibitManager == nullptr || inhibitors.count(window.handle) != 0) {
        return;
    }
    inhibitors[window.handle] = zwp_idle_inhibit_manager_v1_create_inhibitor(idleInhibitManager, window.surface);
}

void dropInhibitor(HWND handle) {
    const auto entry = inhibitors.find(handle);
    if (entry != inhibitors.end()) {
        zwp_idle_inhibitor_v1_destroy(entry->second);
        inhibitors.erase(entry);
    }
}

}  // namespace

void holdScreenAwake(bool hold) {
    if (hold && !held) {
        held = true;
        if (idleInhibitManager != nullptr) {
            for (auto& entry : windowRecords()) {
                inhibit(entry.second);
            }
            flush();
        } else {
            busHeld = true;
            session_inhibitor::take();
        }
    } else if (!hold && held) {
        releaseScreenHold();
    }
}

void surfaceCreated(WindowRecord& window) {
    if (held) {
        inhibit(window);
    }
}

void surfaceGoing(WindowRecord& window) { dropInhibitor(window.handle); }

void releaseScreenHold() {
    // Once only, however often it is asked (the run's end, then the connection's closing).
    held = false;
    while (!inhibitors.empty()) {
        dropInhibitor(inhibitors.begin()->first);
    }
    if (busHeld) {
        busHeld = false;
        session_inhibitor::drop();
    }
    if (display != nullptr) {
        flush();
    }
}

}  // namespace wayland
