// The demo under a real window manager (openbox on the same Xvfb).
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <memory>

#include "tests/e2e/x_session.h"

namespace {

Window topLevelAncestor(Display* display, Window window) {
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) {
            return 0;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root) {
            return window;
        }
        window = parent;
    }
}

bool listedByManager(Display* display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool listed = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_CLIENT_LIST", False), 0,
                           1024, False, XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
        data != nullptr) {
        const long* windows = reinterpret_cast<const long*>(data);
        for (unsigned long index = 0; index < items; ++index) {
            listed = listed || static_cast<Window>(windows[index]) == window;
        }
    }
    if (data != nullptr) {
        XFree(data);
    }
    return listed;
}

// What a task bar sends when the user closes a window from it.
void askManagerToClose(Display* display, Window window) {
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = CurrentTime;
    request.xclient.data.l[1] = 2;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    XSync(display, False);
}

}  // namespace

TEST(DemoUnderWindowManager, LandsExactlyWithoutDecorationsAndACloseRequestLeavesItOpen) {
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(server.startWindowManager()) << "openbox did not start (is Debian's openbox installed?)";
    movePointer(display, 960, 540);
    std::unique_ptr<Program> demo(startDemo(server));

    const Geometry centred = {480, 180, 960, 720};
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", centred, 10000)) << demo->errorOutput();
    const Window window = findWindowNamed(display, "Tarnive");
    const Window frame = topLevelAncestor(display, window);
    EXPECT_EQ(rootGeometry(display, frame), centred) << "the manager's frame adds nothing around it";
    EXPECT_TRUE(waitUntil([&] { return listedByManager(display, window); }, 2000)) << "it is in the task bar's list";
    EXPECT_TRUE(waitUntil([&] { return focusedWindow(display) == window; }, 2000)) << "it has the focus";

    holdKey(display, "F1", 300);
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", Geometry{800, 420, 320, 240}, 5000));
    movePointer(display, 300, 200);
    holdKey(display, "m", 300);
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", Geometry{300, 200, 320, 240}, 5000));

    const Window rebuilt = findWindowNamed(display, "Tarnive");
    askManagerToClose(display, rebuilt);
    sleepFor(500);
    EXPECT_TRUE(demo->running());
    EXPECT_EQ(findWindowNamed(display, "Tarnive"), rebuilt) << "the close request leaves the window open";
    EXPECT_EQ(rootGeometry(display, rebuilt), (Geometry{300, 200, 320, 240}));

    holdKey(display, "Escape", 300);
    ASSERT_TRUE(demo->waitForExit(10000));
    EXPECT_EQ(demo->exitStatus(), 0);
}
