// What a person sees when the X side fails: no GLX, a server that goes away, no display at all.
#include <gtest/gtest.h>

#include <memory>

#include "tests/e2e/x_session.h"

TEST(DemoFailure, WithoutGlxTheErrorBoxComesAndTheRunGoesOnWithoutAWindow) {
    XServer server({"-extension", "GLX"});
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    std::unique_ptr<Program> demo(startDemo(server));

    ASSERT_TRUE(waitUntil([&] { return findWindowNamed(display, "ERROR") != 0; }, 10000)) << demo->errorOutput();
    EXPECT_TRUE(waitUntil([&] { return focusedWindow(display) == findWindowNamed(display, "ERROR"); }, 2000))
        << "the box takes the focus";
    EXPECT_EQ(demo->errorOutput(), "ERROR: Can't Find A Suitable PixelFormat.\n");

    holdKey(display, "Return", 200);
    ASSERT_TRUE(waitUntil([&] { return findWindowNamed(display, "ERROR") == 0; }, 5000)) << "Enter dismisses it";
    sleepFor(300);
    EXPECT_TRUE(demo->running());
    EXPECT_EQ(findWindowNamed(display, "Tarnive"), 0u);

    // Escape ends the run; closing after the failed opening finds the class already gone, which
    // the program reports in its shutdown box before it returns 0.
    holdKey(display, "Escape", 300);
    ASSERT_TRUE(waitUntil([&] { return findWindowNamed(display, "SHUTDOWN ERROR") != 0; }, 5000));
    EXPECT_EQ(demo->errorOutput(),
              "ERROR: Can't Find A Suitable PixelFormat.\nSHUTDOWN ERROR: Could Not Unregister Class.\n");
    holdKey(display, "space", 200);
    ASSERT_TRUE(demo->waitForExit(10000));
    EXPECT_EQ(demo->exitStatus(), 0);
}

TEST(DemoFailure, ALostDisplayEndsTheRunWithOneLineAndStatusOne) {
    XServer server;
    ASSERT_NE(server.display(), nullptr);
    std::unique_ptr<Program> demo(startDemo(server));
    ASSERT_TRUE(waitForWindowAt(server.display(), "Tarnive", Geometry{480, 180, 960, 720}, 10000));
    server.kill();
    ASSERT_TRUE(demo->waitForExit(10000));
    EXPECT_EQ(demo->exitStatus(), 1);
    const std::string output = demo->errorOutput();
    EXPECT_NE(output.find("lost the connection to the X display"), std::string::npos) << output;
    EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line: " << output;
}

TEST(DemoFailure, WithoutADisplayItSaysSoAndExitsWithStatusOne) {
    Program demo(TARNIVE_BINARY, {}, "");
    ASSERT_TRUE(demo.waitForExit(10000));
    EXPECT_EQ(demo.exitStatus(), 1);
    EXPECT_NE(demo.errorOutput().find("cannot open the X display"), std::string::npos) << demo.errorOutput();
}
