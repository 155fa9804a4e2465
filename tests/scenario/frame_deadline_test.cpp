// The pacing's deadlines and the sleep before a pass's work, on a clock of the test's own: the
// work forecast from the last passes, the wake time it gives, a long pass or a stall that goes
// out at once and is not followed by a burst, and the deadline a swap that waits itself gives.
#include <gtest/gtest.h>

#include <vector>

#include "platform/common/frame_deadline.h"
#include "platform/common/work_forecast.h"

namespace {

const long long ms = 1000000;
const double rate = 100.0;  // a period of 10 ms
const long long period = 10 * ms;

long long fakeNow = 0;
std::vector<long long> sleeps;  // where each sleep ended

long long clockNow() { return fakeNow; }

void clockSleep(long long until) {
    sleeps.push_back(until);
    if (until > fakeNow) {
        fakeNow = until;
    }
}

// What the passes did: when each read the pointer (its work began) and when its frame went out.
struct Passes {
    std::vector<long long> readings;
    std::vector<long long> outs;
};

class FrameDeadline : public ::testing::Test {
protected:
    void SetUp() override {
        fakeNow = 1000 * ms;
        sleeps.clear();
        frame_deadline::reset();
        frame_deadline::useClock(clockNow, clockSleep);
    }
    void TearDown() override {
        frame_deadline::useClock(nullptr, nullptr);
        frame_deadline::reset();
    }

    // A pass as SwapBuffers paces it where the swap does not wait: the first reading, the work,
    // the frame finished, the deadline, the frame out; then the time until the next pass's reading.
    static void pass(Passes& passes, long long work, long long after) {
        frame_deadline::waitBeforeWork();
        passes.readings.push_back(fakeNow);
        fakeNow += work;
        frame_deadline::noteWorkDone();
        frame_deadline::waitForNext(rate);
        passes.outs.push_back(fakeNow);
        fakeNow += after;
    }
};

TEST(WorkForecast, IsTheNinetyFifthPercentileOfTheLastPassesPlusAMarginAtMostAPeriod) {
    const long long margin = 1500000;
    std::vector<std::pair<int, long long>> spread;  // 1 to 20 ms, one pass each
    for (int work = 1; work <= 20; ++work) {
        spread.push_back({1, work * ms});
    }
    struct Case {
        const char* what;
        std::vector<std::pair<int, long long>> works;  // runs of passes: how many, how long each
        long long period;
        long long predicted;
    };
    const Case cases[] = {
        {"no pass known: the whole period", {}, period, period},
        {"nine passes: still the whole period", {{9, 3 * ms}}, period, period},
        {"ten passes of 3 ms", {{10, 3 * ms}}, period, 3 * ms + margin},
        {"one slow pass in 90 is among the five in a hundred left out", {{89, 3 * ms}, {1, 9 * ms}}, period,
         3 * ms + margin},
        {"five slow passes in 90 count", {{85, 3 * ms}, {5, 7 * ms}}, period, 7 * ms + margin},
        {"only the last 90 passes count", {{20, 9 * ms}, {90, 3 * ms}}, period, 3 * ms + margin},
        {"a spread: 19 of 20 do not exceed 19 ms", spread, 100 * ms, 19 * ms + margin},
        {"work and margin longer than a period: the period", {{20, 9 * ms}}, period, period},
        {"a negative time counts as none", {{10, -1 * ms}}, period, margin},
    };
    for (const Case& entry : cases) {
        work_forecast::reset();
        for (const auto& run : entry.works) {
            for (int index = 0; index < run.first; ++index) {
                work_forecast::note(run.second);
            }
        }
        EXPECT_EQ(work_forecast::predicted(entry.period), entry.predicted) << entry.what;
    }
    work_forecast::reset();
}

TEST_F(FrameDeadline, APassReadsThePointerItsForecastBeforeTheDeadlineAndGoesOutAtIt) {
    Passes passes;
    for (int index = 0; index < 30; ++index) {
        pass(passes, 3 * ms, ms / 2);
    }
    // The first ten passes are not known yet: they read the pointer as soon as the last went out.
    EXPECT_EQ(passes.readings[5], passes.outs[4] + ms / 2);
    for (size_t index = 12; index < passes.outs.size(); ++index) {
        EXPECT_EQ(passes.outs[index] - passes.outs[index - 1], period) << "pass " << index;
        EXPECT_EQ(passes.readings[index], passes.outs[index] - (3 * ms + 1500000)) << "pass " << index;
    }
}

TEST_F(FrameDeadline, ALongPassOrAStallGoesOutAtOnceAndIsNotFollowedByABurst) {
    struct Case {
        const char* what;
        long long work;   // of the disturbed pass
        long long after;  // from its frame out to the next pass's reading
    };
    const Case cases[] = {
        {"a pass that runs past its deadline", 14 * ms, ms / 2},
        {"a pass that runs two periods long", 25 * ms, ms / 2},
        {"a stall after a swap (SIGSTOP, SIGCONT)", 3 * ms, 100 * ms},
        {"a stall of a little over a period", 3 * ms, 11 * ms},
    };
    for (const Case& entry : cases) {
        SetUp();
        Passes passes;
        for (int index = 0; index < 20; ++index) {
            pass(passes, 3 * ms, ms / 2);
        }
        const size_t disturbed = passes.outs.size();
        pass(passes, entry.work, entry.after);
        for (int index = 0; index < 10; ++index) {
            pass(passes, 3 * ms, ms / 2);
        }
        if (entry.work > period) {
            EXPECT_EQ(passes.outs[disturbed], passes.readings[disturbed] + entry.work)
                << entry.what << ": out as soon as it was drawn";
        }
        const size_t afterStall = disturbed + 1;
        if (entry.after > period) {
            EXPECT_EQ(passes.readings[afterStall], passes.outs[disturbed] + entry.after)
                << entry.what << ": no sleep before a late pass";
            EXPECT_EQ(passes.outs[afterStall], passes.readings[afterStall] + 3 * ms)
                << entry.what << ": its frame out as soon as it was drawn";
        }
        for (size_t index = disturbed + 1; index < passes.outs.size(); ++index) {
            EXPECT_GE(passes.outs[index] - passes.outs[index - 1], period) << entry.what << ": pass " << index;
        }
        const size_t last = passes.outs.size() - 1;
        EXPECT_EQ(passes.outs[last] - passes.outs[last - 1], period) << entry.what << ": paced again";
        EXPECT_EQ(passes.readings[last], passes.outs[last] - (3 * ms + 1500000)) << entry.what << ": read late again";
    }
}

TEST_F(FrameDeadline, ASwapThatWaitsItselfSetsTheDeadlineAPeriodAfterItsReturnUnlessItIsUnpaced) {
    struct Case {
        const char* what;
        double rate;
        bool restarted;  // the way of pacing changed after the swap
        long long wake;  // after the swap's return
    };
    const Case cases[] = {
        {"paced at 100 Hz", 100.0, false, period - (3 * ms + 1500000)},
        {"paced at 50 Hz", 50.0, false, 20 * ms - (3 * ms + 1500000)},
        {"unpaced: no rate", 0.0, false, 0},
        {"the pacing restarted", 100.0, true, 0},
    };
    for (const Case& entry : cases) {
        SetUp();
        for (int index = 0; index < 10; ++index) {
            work_forecast::note(3 * ms);
        }
        frame_deadline::noteWaitedSwap(entry.rate);
        if (entry.restarted) {
            frame_deadline::restart();
        }
        const long long returned = fakeNow;
        frame_deadline::waitBeforeWork();
        EXPECT_EQ(fakeNow - returned, entry.wake) << entry.what;
        EXPECT_EQ(sleeps.size(), entry.wake > 0 ? 1u : 0u) << entry.what;
    }
}

}  // namespace
