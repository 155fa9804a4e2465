// The thread's message queue of a desktop backend whose system keeps none the program can use
// (X11, Wayland): the messages the program posted first, in order, then the window messages the
// backend made from its system's events, then the quit message, once nothing else is waiting.
// Never waits.
#pragma once

#include "platform/win32.h"

namespace desktop_queue {

void post(const MSG& message);
// PostMessageA and TranslateMessage's characters.
void addEvent(const MSG& message);
// A window message made from the system's events (a key, the focus, a close request, a new size).
void postQuit(int exitCode);
bool take(LPMSG message, HWND window, UINT filterMin, UINT filterMax, bool remove, DWORD time, POINT point);
// The first message for the window (any, when null) within the range (any, when both are 0): a
// posted one, else an event's, else the quit message (for no window), stamped with time and point.
void forget(HWND window);
// The window is gone: its events' messages that were not taken yet go with it.
void reset();
// Empty, with no quit posted, as at process start.

}  // namespace desktop_queue
