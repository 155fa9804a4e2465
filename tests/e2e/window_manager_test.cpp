// The demo under the window managers people run, each on an Xvfb of its own: where the window
// lands, what it shows, where a window taller than the screen goes, and a close request.
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/x_session.h"

namespace {

// Climbs from the client window to the child of the root that holds it: the manager's frame if it
// reparented the window, else the window itself. Returns 0 when a query fails.
Window topLevelAncestor(Display* display, Window window) {
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) {
            return 0;
        }
        // Xlib allocates the list of children on each step, though the climb needs just the
        // parent.
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root) {
            return window;
        }
        window = parent;
    }
}

// Looks for the window in the list of clients that the manager keeps on the root window. Without
// such a list there are no items to scan and the answer is false, so callers poll until the
// manager has caught up with a new window.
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
        // As with other format-32 properties, Xlib returns the window ids as longs, whatever the
        // size of a long.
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
    // Source 2 marks the request as coming from a pager or task bar, acting for the user, rather
    // than from an ordinary application.
    request.xclient.data.l[1] = 2;
    // The event goes to the root window with the substructure masks, which is where a window
    // manager listens. The demo is not sent it directly: what reaches the demo is up to the
    // manager.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XSync(display, False);
}

}  // namespace

struct Desktop {
    const char* name;
    std::vector<std::string> manager;
    std::vector<std::string> compositor;  // empty: none
    Geometry tallWindow;  // where each puts F5's 1600x1200 window, asked for at 160,-60 on 1080 lines
    // Whether it may put it elsewhere: fluxbox places a new window away from the windows shown,
    // and the one F5 replaces stays shown until the new one has the focus, so its place varies
    // (0,-140, 320,-70, 320,-140 seen); only the size is then checked.
    bool placeVaries = false;
};

// GoogleTest finds this by the argument's type and prints the name in place of the struct's raw
// bytes.
void PrintTo(const Desktop& desktop, std::ostream* out) { *out << desktop.name; }

class DemoUnderWindowManager : public ::testing::TestWithParam<Desktop> {};

TEST_P(DemoUnderWindowManager, PlacesShowsAndKeepsTheWindowAndEscapeEndsIt) {
    const Desktop& desktop = GetParam();
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    // Each helper runs with the server's private home and session bus.
    ASSERT_TRUE(server.startWindowManager(desktop.manager)) << desktop.manager[0] << " did not start";
    if (!desktop.compositor.empty()) {
        ASSERT_TRUE(server.startCompositor(desktop.compositor)) << desktop.compositor[0] << " did not start";
    }
    movePointer(display, 1010, 420);
    const std::unordered_set<std::string> frames = captureFrames(1010, 420);
    ASSERT_FALSE(frames.empty());
    std::unique_ptr<Program> demo(startDemo(server));

    const Geometry centred = {480, 180, 960, 720};
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", centred, 10000)) << demo->errorOutput();
    const Window window = findWindowNamed(display, "Tarnive");
    EXPECT_EQ(rootGeometry(display, topLevelAncestor(display, window)), centred) << "the frame adds nothing around it";
    EXPECT_TRUE(waitUntil([&] { return listedByManager(display, window); }, 2000)) << "it is in the task bar's list";
    EXPECT_TRUE(waitUntil([&] { return focusedWindow(display) == window; }, 2000)) << "it has the focus";
    // The picture steered by the pointer's place relative to the window, as the capture tool has it.
    EXPECT_TRUE(waitUntil([&] { return bool(showsOneOf(display, centred, 3, frames)); }, 3000));

    askManagerToClose(display, window);
    sleepFor(500);
    EXPECT_TRUE(demo->running());
    EXPECT_EQ(findWindowNamed(display, "Tarnive"), window) << "the close request leaves the window open";

    holdKey(display, "F5", 300);
    EXPECT_TRUE(waitUntil(
        [&] {
            const Window tall = findWindowNamed(display, "Tarnive");
            const Geometry placed = tall != 0 ? rootGeometry(display, tall) : Geometry{0, 0, 0, 0};
            const bool sized = placed.width == desktop.tallWindow.width && placed.height == desktop.tallWindow.height;
            return tall != 0 && (placed == desktop.tallWindow || (desktop.placeVaries && sized));
        },
        5000))
        << "the tall window is at " << rootGeometry(display, findWindowNamed(display, "Tarnive")).x << ","
        << rootGeometry(display, findWindowNamed(display, "Tarnive")).y;
    holdKey(display, "F1", 300);
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", Geometry{800, 420, 320, 240}, 5000));
    movePointer(display, 300, 200);
    holdKey(display, "m", 300);
    EXPECT_TRUE(waitForWindowAt(display, "Tarnive", Geometry{300, 200, 320, 240}, 5000)) << "M moves it";

    movePointer(display, 1400, 900);
    ASSERT_NO_FATAL_FAILURE(endDemoWithEscape(display, *demo));
    EXPECT_EQ(demo->errorOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Managers, DemoUnderWindowManager,
    ::testing::Values(
        Desktop{"openbox", {"openbox", "--sm-disable"}, {}, {160, -60, 1600, 1200}},
        Desktop{"xfwm4", {"xfwm4", "--compositor=off", "--sm-client-disable"}, {}, {160, 0, 1600, 1200}},
        Desktop{"xfwm4_compositing", {"xfwm4", "--compositor=on", "--sm-client-disable"}, {}, {160, 0, 1600, 1200}},
        Desktop{"mutter", {"mutter", "--x11", "--replace", "--sm-disable"}, {}, {160, 0, 1600, 1200}},
        Desktop{"fluxbox", {"fluxbox"}, {}, {0, -140, 1600, 1200}, true},
        Desktop{"icewm", {"icewm"}, {}, {160, -60, 1600, 1200}},
        Desktop{
            "openbox_picom", {"openbox", "--sm-disable"}, {"picom", "--backend", "xrender"}, {160, -60, 1600, 1200}}),
    [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });
