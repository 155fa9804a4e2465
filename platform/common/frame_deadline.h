// Pacing by sleeping, for a backend whose swap does not wait for the display: each frame goes out
// at its refresh deadline, one period after the last, however long it took to draw. A frame
// finished after its deadline goes out at once and the count starts afresh from it, so a late
// frame never makes the next one early and a stall is not followed by a burst.
#pragma once

namespace frame_deadline {

void waitForNext(double refreshRate);
// Sleeps until the next deadline at that rate (Hz; 60 where it is below 1), and sets the one after.
void restart();
// The next frame goes out at once and the count starts from it (the way of pacing changed).

}  // namespace frame_deadline
