// The refresh rate SwapBuffers paces to, from a monitor's RandR mode. (Xvfb's one mode has no
// dot clock, so the paced rate on it cannot tell these apart: they are checked here.)
#include <gtest/gtest.h>

#include "platform/x11/swap_pacing.h"

namespace {

XRRModeInfo mode(unsigned long dotClock, unsigned int hTotal, unsigned int vTotal, XRRModeFlags flags) {
    XRRModeInfo info = {};
    info.dotClock = dotClock;
    info.hTotal = hTotal;
    info.vTotal = vTotal;
    info.modeFlags = flags;
    return info;
}

}  // namespace

TEST(SwapPacingRate, IsTheModesDotClockOverTheScansPixels) {
    const struct {
        const char* what;
        XRRModeInfo mode;
        double hertz;
    } cases[] = {
        {"1920x1080 at 60 Hz", mode(148500000, 2200, 1125, 0), 60.0},
        {"1920x1080 at 50 Hz", mode(148500000, 2640, 1125, 0), 50.0},
        {"1920x1080 at 120 Hz", mode(297000000, 2200, 1125, 0), 120.0},
        {"1080i: a field of half the lines each refresh", mode(74250000, 2200, 1125, RR_Interlace), 60.0},
        {"320x240 double-scanned: each line twice", mode(12576000, 400, 262, RR_DoubleScan), 60.0},
        {"no dot clock, as on Xvfb", mode(0, 0, 0, 0), 0.0},
        {"a clock without timings", mode(148500000, 0, 0, 0), 0.0},
    };
    for (const auto& entry : cases) {
        EXPECT_NEAR(x11::refreshOfMode(entry.mode), entry.hertz, 1e-9) << entry.what;
    }
}
