// The backends a desktop `tarnive` can hold, each defined in its own folder; the program chooses
// one at start (platform/common/desktop_main.cpp).
#pragma once

#include "platform/backend.h"

extern const PlatformBackend x11Backend;
// X11 with GLX, through $DISPLAY (platform/x11/).
extern const PlatformBackend waylandBackend;
// A native Wayland client with EGL, through $WAYLAND_DISPLAY (platform/wayland/).
