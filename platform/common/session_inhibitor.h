// The screen saver's inhibitor on the session bus (org.freedesktop.ScreenSaver), which desktop
// sessions honour where a display server's own suspension does not reach (Xwayland passes none
// on). For every desktop backend that holds the screen awake; not built for the page or Windows.
#pragma once

namespace session_inhibitor {

void take();
// Asks the session's service for an inhibitor, once; without a session bus or without the
// service, nothing happens and nothing is printed.
void drop();
// Hands it back, if one is held.

}  // namespace session_inhibitor
