// What the swap's pacing (swap_pacing.cpp) offers beyond the backend's table.
#pragma once

#include <X11/extensions/Xrandr.h>

#include "platform/x11/x11_layer.h"

namespace x11 {

bool swapPacingWanted();
// False when vblank_mode=0 is in the environment, or after turnOffSwapPacing: swaps never wait.
void chooseSoftwareRasterThreads();
// Before GLX starts: paced, Mesa's software rasterizer gets one thread unless LP_NUM_THREADS is set.
void turnOffSwapPacing();
// For a benchmark's unpaced figures: as vblank_mode=0, without touching the environment.
double refreshOfMode(const XRRModeInfo& mode);
// A RandR mode's refresh rate in Hz; 0 when the server gives no dot clock (as Xvfb does).
void watchMonitorChanges();
// On opening the connection: RandR's screen and CRTC changes are sent to us (RandR 1.2 and later).
bool handleMonitorChange(XEvent& event);
// A RandR notification: the monitors' rates are read again at the paced window's next swap; true
// when the event was one.
void forgetPacedWindow(Window xWindow);
// The window is going away: its monitor and interval are read afresh for the next one.

}  // namespace x11
