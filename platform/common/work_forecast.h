// How long a pass's work takes, from the last passes: the time from its first pointer reading to
// its finished frame. The pacing sleeps before a pass by the rest of the period, so that the
// pointer is read as late as the work allows and the frame is still ready at its deadline.
#pragma once

namespace work_forecast {

void note(long long nanoseconds);
// One pass's work time (a negative one counts as 0).
long long predicted(long long period);
// The 95th percentile of the last 90 passes' work plus a 1.5 ms margin, at most the period; the
// period itself (no sleep before the work) while fewer than 10 passes are known.
void reset();
// No pass is known, as at process start.

}  // namespace work_forecast
