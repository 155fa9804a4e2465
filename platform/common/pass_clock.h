// The pass clock: which pass the program is in, as input, recording and playback see it. A pass
// is counted by SwapBuffers calls, one a pass, window or not: pass P runs from the program's first
// pointer reading after swap P - 1 to that of pass P + 1, so it takes in the window keys that the
// program tests after its swap. The one pointer reading that still belongs to the swapped pass is
// M's move, which directly follows a GetAsyncKeyState('M') that answered down.
#pragma once

namespace pass_clock {

int current();
// The pass the program is in (from 1).
int swapsSoFar();
// SwapBuffers calls so far, failed ones too.
void noteCall();
// A platform call other than the ones below: the call before a pointer reading is no longer M's.
void noteKeyAnswer(int virtualKey, bool down);
// GetAsyncKeyState answered.
bool notePointerReading();
// GetCursorPos is called: the next pass begins here if a swap ended the last one. True for the
// pass's first reading (where its work begins).
void noteSwap();
// SwapBuffers is called: the pass's drawing is over.
void reset();
// Back to pass 1 with no swap, as at process start (for runs repeated in one process).

}  // namespace pass_clock
