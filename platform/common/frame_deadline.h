// Pacing by sleeping, for a backend whose swap does not wait for the display: each frame goes out
// at its refresh deadline, one period after the last, however long it took to draw. A frame
// finished after its deadline goes out at once and the count starts afresh from it, so a late
// frame never makes the next one early and a stall is not followed by a burst.
//
// Paced, a pass also sleeps before its work: at its first pointer reading it waits until the next
// deadline less the work it is expected to take (work_forecast.h), so that the pointer the frame
// shows is read as late as the frame allows. Where the swap itself waits, the next deadline is
// taken to be a period after the last swap returned.
#pragma once

namespace frame_deadline {

void waitForNext(double refreshRate);
// Sleeps until the next deadline at that rate (Hz; 60 where it is below 1), and sets the one after.
void noteWaitedSwap(double refreshRate);
// A swap that waited for the display itself has returned: the next deadline is a period from now.
// A rate below 1 says the swap is not paced: no pass sleeps before its work until a paced swap.
void noteWorkDone();
// The pass's frame is drawn to the end (before the deadline's sleep, or before a swap that waits):
// the time since its first pointer reading is one pass's work.
void waitBeforeWork();
// At a pass's first pointer reading: sleeps until the next deadline less the work forecast where
// the last swap was paced, then the pass's work begins.
void restart();
// The next frame goes out at once and the count starts from it (the way of pacing changed).
void reset();
// As restart, and no pass's work is known (for runs repeated in one process).

typedef long long (*Clock)();
typedef void (*Sleep)(long long until);
void useClock(Clock now, Sleep sleepUntil);
// The clock (nanoseconds) and the sleep the pacing uses; null for the steady clock and the
// thread's own sleep (tests give their own).

}  // namespace frame_deadline
