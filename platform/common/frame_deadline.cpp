#include "platform/common/frame_deadline.h"

#include <chrono>
#include <thread>

namespace frame_deadline {

namespace {

using Clock = std::chrono::steady_clock;

const double defaultRate = 60.0;
bool haveDeadline = false;
Clock::time_point deadline;

}  // namespace

void waitForNext(double refreshRate) {
    const double rate = refreshRate >= 1.0 ? refreshRate : defaultRate;
    const Clock::duration period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    Clock::time_point out = Clock::now();
    if (haveDeadline && out < deadline) {
        std::this_thread::sleep_until(deadline);
        out = deadline;
    }
    // The first frame, or a late one, went out at once: the count starts from it.
    deadline = out + period;
    haveDeadline = true;
}

void restart() { haveDeadline = false; }

}  // namespace frame_deadline
