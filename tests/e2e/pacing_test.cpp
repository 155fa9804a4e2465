// Frames are paced to the display: on Xvfb, whose monitor reports no refresh rate, about 60 a
// second at every scale; with vblank_mode=0 as fast as the program goes. A loose check of the
// behaviour, with wide bounds (the figures themselves are the present benchmark's).
#include <gtest/gtest.h>

#include <memory>

#include "tests/e2e/frame_counter.h"
#include "tests/e2e/x_session.h"

namespace {

const Geometry firstWindow = {480, 180, 960, 720};
const Geometry scaleOneWindow = {800, 420, 320, 240};

// The frame rate of the demo's window, once it stands at that place and stays the same window.
double rateAt(const XServer& server, Program& demo, const Geometry& place) {
    const Window window = waitForSteadyWindowAt(server.display(), "Tarnive", place, 10000);
    EXPECT_NE(window, 0u) << demo.errorOutput();
    return framesPerSecond(server.name(), window, 2000);
}

}  // namespace

TEST(Pacing, AboutSixtyFramesASecondAtTheFirstWindowAndAtScaleOne) {
    XServer server;
    ASSERT_NE(server.display(), nullptr);
    std::unique_ptr<Program> demo(startDemo(server));
    const double first = rateAt(server, *demo, firstWindow);
    holdKey(server.display(), "F1", 100);
    const double scaleOne = rateAt(server, *demo, scaleOneWindow);
    std::printf("paced: %.1f frames a second at scale 3, %.1f at scale 1\n", first, scaleOne);
    EXPECT_GE(first, 40.0);
    EXPECT_LE(first, 66.0);
    EXPECT_GE(scaleOne, 40.0);
    EXPECT_LE(scaleOne, 66.0);
    endDemoWithEscape(server.display(), *demo);
}

TEST(Pacing, VblankModeZeroRunsUnpaced) {
    XServer server;
    ASSERT_NE(server.display(), nullptr);
    std::unique_ptr<Program> demo(startDemo(server, {"vblank_mode=0"}));
    ASSERT_TRUE(waitForWindowAt(server.display(), "Tarnive", firstWindow, 10000)) << demo->errorOutput();
    holdKey(server.display(), "F1", 100);
    const double rate = rateAt(server, *demo, scaleOneWindow);
    std::printf("unpaced: %.1f frames a second at scale 1\n", rate);
    // Well above any refresh the pacing would have kept it to.
    EXPECT_GE(rate, 100.0);
    endDemoWithEscape(server.display(), *demo);
}
