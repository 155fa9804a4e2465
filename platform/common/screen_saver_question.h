// The screen saver and display power-down while a window lives. A backend that can keep the screen
// awake (asksScreenSaver) has each window's procedure asked once when the window is first shown,
// with SC_SCREENSAVE and then SC_MONITORPOWER; a procedure that does not pass a command on to
// DefWindowProcA refuses, and while any window refuses the backend holds the screen awake.
//
// A rebuild destroys the window before it makes the next: the refusal outlives the last window
// until the next look at the message queue, so that the saver never gets a moment (lifting a
// suspension after a long idle time would start the saver at once).
#pragma once

#include "platform/win32.h"

namespace screen_saver_question {

void ask(HWND window);
// The window was just shown for the first time since it was hidden or made.
void noteDefaulted(HWND window, WPARAM command);
// DefWindowProcA got the command for the window.
void release(HWND window);
// The window is being destroyed: it no longer refuses.
void settle();
// At the message queue: ends the refusal once no live window holds it.
void end();
// Ends the refusal now, whatever holds it (the run is over).
void reset();

}  // namespace screen_saver_question
