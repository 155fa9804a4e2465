// While the demo's window lives the screen saver does not start; once it is gone, it does.
#include <gtest/gtest.h>

#include <X11/extensions/scrnsaver.h>

#include <memory>

#include "tests/e2e/x_session.h"

namespace {

int saverState(Display* display) {
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
    const int state = info->state;
    XFree(info);
    return state;
}

}  // namespace

TEST(DemoScreenSaver, DoesNotStartWhileTheWindowLivesAndStartsOnceItIsGone) {
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    XSetScreenSaver(display, 1, 0, PreferBlanking, AllowExposures);
    movePointer(display, 10, 10);
    std::unique_ptr<Program> demo(startDemo(server));
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", Geometry{480, 180, 960, 720}, 10000)) << demo->errorOutput();

    // No input for well over the one-second timeout.
    sleepFor(2500);
    EXPECT_EQ(saverState(display), ScreenSaverOff);

    holdKey(display, "Escape", 300);
    ASSERT_TRUE(demo->waitForExit(10000));
    EXPECT_TRUE(waitUntil([&] { return saverState(display) == ScreenSaverOn; }, 5000))
        << "the saver acts once the demo has ended";
}
