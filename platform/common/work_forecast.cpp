#include "platform/common/work_forecast.h"

#include <algorithm>

namespace work_forecast {

namespace {

const int keptPasses = 90;
const int fewestPasses = 10;
const long long margin = 1500000;  // the sleep's own lateness, and a pass a little over the rest

long long kept[keptPasses];  // the last passes' work, a ring
int count = 0;               // passes noted, up to keptPasses
int next = 0;                // where the next one goes

}  // namespace

void note(long long nanoseconds) {
    kept[next] = std::max(0LL, nanoseconds);
    next = (next + 1) % keptPasses;
    count = std::min(count + 1, keptPasses);
}

long long predicted(long long period) {
    if (count < fewestPasses) {
        return period;
    }
    // Nearest rank: the value that 95 in a hundred of the kept passes do not exceed.
    long long sorted[keptPasses];
    std::copy(kept, kept + count, sorted);
    const int rank = (count * 95 + 99) / 100;
    std::nth_element(sorted, sorted + rank - 1, sorted + count);
    return std::min(sorted[rank - 1] + margin, period);
}

void reset() {
    count = 0;
    next = 0;
}

}  // namespace work_forecast
