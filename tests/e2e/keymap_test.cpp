// A key map changed while the demo runs is followed at once: raw keycodes through XTest, as the
// keyboard sends them (xdotool would map keysyms itself and hide the change).
#include <gtest/gtest.h>

#include <memory>

#include "tests/e2e/x_session.h"

TEST(DemoKeyMap, AfterXmodmapTheKeyThatNowGivesEscapeEndsTheRunAndTheOldOneDoesNot) {
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    std::unique_ptr<Program> demo(startDemo(server));
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", Geometry{480, 180, 960, 720}, 10000)) << demo->errorOutput();

    Program xmodmap("/usr/bin/xmodmap", {"-e", "keycode 9 = a", "-e", "keycode 38 = Escape"}, server.name());
    ASSERT_TRUE(xmodmap.waitForExit(10000));
    ASSERT_EQ(xmodmap.exitStatus(), 0) << xmodmap.errorOutput();

    holdKeycode(display, 9, 300);
    sleepFor(300);
    EXPECT_TRUE(demo->running()) << "keycode 9 gives a now";
    holdKeycode(display, 38, 300);
    ASSERT_TRUE(demo->waitForExit(10000)) << "keycode 38 gives Escape now";
    EXPECT_EQ(demo->exitStatus(), 0);
}
