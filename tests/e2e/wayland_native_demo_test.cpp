// Demos on the native Wayland backend: a run driven through the seat of sway (started without
// Xwayland, nested in a private Xvfb) is recorded, every picture its window showed is one of the
// capture tool's playback frames, and --timedemo plays it natively with as many frames.
#include "tests/e2e/demo_playback_frames.h"  // first: gtest before Xlib's None

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/compositor.h"
#include "tests/scenario/scratch_files.h"

namespace {

std::string scratch(const std::string& name) {
    return "/tmp/tarnive-e2e-native-demo-" + std::to_string(getpid()) + "-" + name;
}

// Held until it has happened, as a person presses again a key a loaded machine missed.
bool tapUntil(Display* seat, const char* key, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        pressKey(seat, key, true);
        sleepFor(120);
        pressKey(seat, key, false);
        if (waitUntil(done, 1500)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Sway floats the demo's fixed-size windows and centres them: 960x720 at 480,180, 320x240 at
// 800,420. M moves only the window's kept place (a native window cannot move itself), which the
// demo records as the place it asked for, so the playback steers the picture from there too.
TEST(NativeDemoOnSway, ARecordedRunPlaysBackFrameForFrameAndAsATimedemo) {
    if (access("/usr/bin/sway", X_OK) != 0) {
        GTEST_SKIP() << "sway is not installed (scripts/test.sh installs it)";
    }
    NestedCompositor session("sway", 0, false);
    if (!session.unavailable().empty()) {
        GTEST_SKIP() << session.unavailable();
    }
    ASSERT_TRUE(session.ready()) << "sway without Xwayland did not start:\n" << session.log();
    Display* seat = session.seat();
    XAutoRepeatOff(seat);
    const std::string demo = scratch("sway.demo");
    std::vector<std::string> environment = session.waylandClientEnvironment();
    environment.push_back("WAYLAND_DEBUG=client");
    movePointer(seat, 959, 540);
    movePointer(seat, 960, 540);
    std::unique_ptr<Program> tarnive(new Program(TARNIVE_BINARY, {"--record", demo}, "", environment));
    std::vector<Shot> shots;
    const auto toplevels = [&] { return occurrences(tarnive->errorOutput(), ".get_toplevel("); };
    // A held F key makes the window again each pass it is seen down: the last toplevel is the one
    // to shoot once a buffer went to it and no other toplevel came for a while.
    const auto settledAndDrawn = [&](const char* what, const Geometry& window, int scale) {
        size_t last = 0;
        int steady = 0;
        const bool settled = waitUntil(
            [&] {
                const std::string trace = tarnive->errorOutput();
                const size_t toplevel = trace.rfind(".get_toplevel(");
                const bool drawn = toplevel != std::string::npos && trace.find(".attach(", toplevel) != std::string::npos;
                steady = drawn && toplevel == last ? steady + 1 : 0;
                last = toplevel;
                return steady >= 15;
            },
            10000);
        return settled && shootOnceDrawn(seat, what, window, scale, &shots);
    };
    ASSERT_TRUE(settledAndDrawn("the first window", {480, 180, 960, 720}, 3)) << session.log();
    for (const auto& point : {std::pair<int, int>{900, 500}, {1200, 700}, {1010, 420}}) {
        movePointer(seat, point.first, point.second);
        sleepFor(150);
        shots.push_back(shoot(seat, "the pointer at " + std::to_string(point.first), {480, 180, 960, 720}, 3));
    }
    ASSERT_TRUE(tapUntil(seat, "F1", [&] { return toplevels() >= 2; })) << "F1 makes the window again";
    ASSERT_TRUE(settledAndDrawn("after F1", {800, 420, 320, 240}, 1));
    movePointer(seat, 900, 500);
    const size_t shotsBefore = shots.size();
    tapUntil(seat, "m", [&] {
        // The picture changes once the kept place is the pointer's.
        shots.push_back(shoot(seat, "after M", {800, 420, 320, 240}, 1));
        return shots.size() > shotsBefore + 1 && shots.back().pixels != shots[shotsBefore - 1].pixels;
    });
    sleepFor(200);
    shots.push_back(shoot(seat, "after M, settled", {800, 420, 320, 240}, 1));
    ASSERT_TRUE(tapUntil(seat, "F3", [&] { return toplevels() >= 3; })) << "F3 makes the window again";
    ASSERT_TRUE(settledAndDrawn("after F3", {480, 180, 960, 720}, 3));
    ASSERT_TRUE(tapUntil(seat, "Escape", [&] { return !tarnive->running(); })) << "Escape ends it";
    EXPECT_EQ(tarnive->exitStatus(), 0);

    const std::string text = readFile(demo);
    EXPECT_EQ(text.rfind("tarnive-demo 1\nscreen 1920x1080\n", 0), 0u) << text.substr(0, 200);
    for (const char* keys : {" keys F1", " keys M", " keys F3", " keys ESC"}) {
        EXPECT_NE(text.find(keys), std::string::npos) << keys;
    }
    const Playback playback = playBack(demo);
    ASSERT_GT(playback.count, 0);
    for (const Shot& shot : shots) {
        EXPECT_TRUE(shownInPlayback(shot, playback, demo));
    }

    // Played natively, unpaced: as many frames as the capture tool's playback.
    std::string run = "env";
    for (const std::string& setting : session.waylandClientEnvironment()) {
        run += " '" + setting + "'";
    }
    const std::string out = scratch("timed.out");
    run += " " + std::string(TARNIVE_BINARY) + " --timedemo " + demo + " >" + out;
    ASSERT_EQ(std::system(run.c_str()), 0);
    const std::string line = readFile(out);
    int frames = 0;
    EXPECT_EQ(std::sscanf(line.c_str(), "timedemo: %d frames", &frames), 1) << line;
    EXPECT_EQ(frames, playback.count) << line;
    unlink(out.c_str());
    unlink(demo.c_str());
}
