#include "platform/common/frame_deadline.h"

#include <chrono>
#include <thread>

#include "platform/common/work_forecast.h"

namespace frame_deadline {

namespace {

using Steady = std::chrono::steady_clock;

const double defaultRate = 60.0;

// What the next deadline was set by: none, the deadline's own sleep, or a swap that waited.
enum class Base { none, sleeping, waitedSwap };

Base base = Base::none;
long long deadline = 0;  // the next frame's, in the clock's nanoseconds
long long period = 0;
bool working = false;    // a pass's work began and its frame is not drawn yet
long long workStart = 0;

long long steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now().time_since_epoch()).count();
}

void steadySleep(long long until) { std::this_thread::sleep_until(Steady::time_point(std::chrono::nanoseconds(until))); }

Clock now = steadyNow;
Sleep sleepUntil = steadySleep;

long long periodOf(double refreshRate) {
    const double rate = refreshRate >= 1.0 ? refreshRate : defaultRate;
    return static_cast<long long>(1e9 / rate);
}

}  // namespace

void waitForNext(double refreshRate) {
    period = periodOf(refreshRate);
    long long out = now();
    if (base == Base::sleeping && out < deadline) {
        sleepUntil(deadline);
        out = deadline;
    }
    // The first frame, or a late one, went out at once: the count starts from it.
    deadline = out + period;
    base = Base::sleeping;
}

void noteWaitedSwap(double refreshRate) {
    if (refreshRate < 1.0) {
        base = Base::none;
        return;
    }
    period = periodOf(refreshRate);
    deadline = now() + period;
    base = Base::waitedSwap;
}

void noteWorkDone() {
    if (working) {
        work_forecast::note(now() - workStart);
        working = false;
    }
}

void waitBeforeWork() {
    if (base != Base::none) {
        // Late already (a long pass, a stall): no sleep, and the frame goes out when it is drawn.
        const long long wake = deadline - work_forecast::predicted(period);
        if (now() < wake) {
            sleepUntil(wake);
        }
    }
    working = true;
    workStart = now();
}

void restart() { base = Base::none; }

void reset() {
    restart();
    working = false;
    work_forecast::reset();
}

void useClock(Clock clock, Sleep sleep) {
    now = clock != nullptr ? clock : steadyNow;
    sleepUntil = sleep != nullptr ? sleep : steadySleep;
}

}  // namespace frame_deadline
