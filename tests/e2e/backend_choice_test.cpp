// Which backend runs when none is asked for: the native Wayland one where a compositor that
// offers windows, shared memory and a seat answers, else X11 through DISPLAY.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/compositor.h"  // first: gtest before Xlib's None

namespace {

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

}  // namespace

// A compositor named but not reached (no such socket): X11 runs, silently, and Escape ends it.
TEST(BackendChoice, AWaylandDisplayThatCannotBeReachedLeavesTheRunToX11) {
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    std::unique_ptr<Program> demo(startDemo(server, {"WAYLAND_DISPLAY=tarnive-no-such-compositor"}));
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", Geometry{480, 180, 960, 720}, 10000)) << demo->errorOutput();
    const Window window = findWindowNamed(display, "Tarnive");
    ASSERT_TRUE(waitUntil([&] { return focusedWindow(display) == window; }, 5000));
    endDemoWithEscape(display, *demo);
    EXPECT_EQ(demo->errorOutput(), "");
}

// On a Wayland desktop with Xwayland (both WAYLAND_DISPLAY and DISPLAY set), the demo is a native
// client: libwayland's trace shows its toplevel and Xwayland gets no window. Asked for x11, it
// runs through Xwayland instead, and libwayland says nothing.
TEST(BackendChoice, OnAWaylandDesktopItIsNativeUnlessX11IsAskedFor) {
    if (access("/usr/bin/weston", X_OK) != 0) {
        GTEST_SKIP() << "weston is not installed (scripts/test.sh installs it)";
    }
    NestedCompositor session("weston");
    if (!session.unavailable().empty()) {
        GTEST_SKIP() << session.unavailable();
    }
    ASSERT_TRUE(session.ready()) << "weston with Xwayland did not start:\n" << session.log();
    const std::vector<std::string> both =
        joined(joined(session.clientEnvironment(), session.waylandClientEnvironment()), {"WAYLAND_DEBUG=client"});
    {
        std::unique_ptr<Program> demo(startDemoOn(session.xwaylandName(), both));
        ASSERT_TRUE(waitUntil([&] { return demo->errorOutput().find("xdg_toplevel@") != std::string::npos; }, 10000))
            << "a native toplevel: " << demo->errorOutput().substr(0, 2000);
        sleepFor(1000);
        EXPECT_TRUE(demo->running());
        EXPECT_EQ(findWindowNamed(session.xwayland(), "Tarnive"), 0u) << "no X window on Xwayland";
    }
    std::unique_ptr<Program> demo(startDemoOn(session.xwaylandName(), joined(both, {"TARNIVE_BACKEND=x11"})));
    EXPECT_TRUE(waitUntil([&] { return findWindowNamed(session.xwayland(), "Tarnive") != 0; }, 20000)) << demo->errorOutput();
    EXPECT_EQ(demo->errorOutput().find("xdg_toplevel@"), std::string::npos) << "no Wayland client";
}
