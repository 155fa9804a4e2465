// A press and its release sent to the server together, as a touchpad's tap-to-click and a quick
// key tap arrive, still count: the demo sees the key down once. So an instant tap of Escape or of
// either mouse button ends the run, and an instant tap of F1 rebuilds the window exactly once.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>

#include <memory>

#include "tests/e2e/x_session.h"

namespace {

struct Tap {
    const char* name;
    const char* key;      // a key, or null
    unsigned int button;  // else a mouse button
    int afterMs;          // after the window shows: at once, while the layer still confirms its key
                          // state with the server, or once it has settled
};

void PrintTo(const Tap& tap, std::ostream* out) { *out << tap.name; }

// Press and release in one flush: the server handles both before the demo's next pass.
void tapAtOnce(Display* display, const Tap& tap) {
    if (tap.key != nullptr) {
        const KeyCode keycode = XKeysymToKeycode(display, XStringToKeysym(tap.key));
        XTestFakeKeyEvent(display, keycode, True, CurrentTime);
        XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    } else {
        XTestFakeButtonEvent(display, tap.button, True, CurrentTime);
        XTestFakeButtonEvent(display, tap.button, False, CurrentTime);
    }
    XSync(display, False);
}

class InstantTap : public ::testing::TestWithParam<Tap> {};

}  // namespace

TEST_P(InstantTap, EndsTheRun) {
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    std::unique_ptr<Program> demo(startDemo(server));
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", Geometry{480, 180, 960, 720}, 10000)) << demo->errorOutput();
    sleepFor(GetParam().afterMs);
    ASSERT_TRUE(demo->running());
    tapAtOnce(display, GetParam());
    ASSERT_TRUE(demo->waitForExit(5000)) << "still running after an instant tap of " << GetParam().name;
    EXPECT_EQ(demo->exitStatus(), 0);
    EXPECT_EQ(demo->errorOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Inputs, InstantTap,
                         ::testing::Values(Tap{"Escape", "Escape", 0, 500}, Tap{"LeftButton", nullptr, 1, 500},
                                           Tap{"RightButton", nullptr, 3, 500},
                                           Tap{"EscapeAtOnce", "Escape", 0, 0},
                                           Tap{"LeftButtonAtOnce", nullptr, 1, 0},
                                           Tap{"EscapeWhileConfirming", "Escape", 0, 150}),
                         [](const ::testing::TestParamInfo<Tap>& info) { return std::string(info.param.name); });

TEST(InstantTapOfF1, RebuildsTheWindowExactlyOnce) {
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    std::unique_ptr<Program> demo(startDemo(server));
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", Geometry{480, 180, 960, 720}, 10000)) << demo->errorOutput();
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    sleepFor(200);
    mappedSince(display);

    tapAtOnce(display, Tap{"F1", "F1", 0, 0});
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", Geometry{800, 420, 320, 240}, 5000));
    // Thirty passes later, still the one rebuild.
    sleepFor(500);
    EXPECT_EQ(mappedSince(display), 1);
    EXPECT_TRUE(demo->running());

    tapAtOnce(display, Tap{"Escape", "Escape", 0, 0});
    ASSERT_TRUE(demo->waitForExit(5000));
    EXPECT_EQ(demo->exitStatus(), 0);
}
