// Escape and either mouse button end the run with status 0, whichever window has the focus.
#include <gtest/gtest.h>

#include <memory>

#include "tests/e2e/x_session.h"  // first: gtest before Xlib's None

#include <X11/extensions/XTest.h>

namespace {

struct ExitInput {
    const char* name;
    const char* key;      // a key to hold, or null
    unsigned int button;  // else a mouse button
};

void PrintTo(const ExitInput& input, std::ostream* out) { *out << input.name; }

class ExitWithFocusElsewhere : public ::testing::TestWithParam<ExitInput> {};

}  // namespace

TEST_P(ExitWithFocusElsewhere, EndsTheRunWithStatusZero) {
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    std::unique_ptr<Program> demo(startDemo(server));
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", Geometry{480, 180, 960, 720}, 10000)) << demo->errorOutput();

    // Once the demo has taken the focus, another window takes it, and the pointer, away.
    const Window demoWindow = findWindowNamed(display, "Tarnive");
    ASSERT_TRUE(waitUntil([&] { return focusedWindow(display) == demoWindow; }, 5000));
    const Window other = openOtherWindow(display, 20, 20, 300, 200);
    movePointer(display, 100, 100);
    ASSERT_EQ(focusedWindow(display), other);
    sleepFor(200);
    ASSERT_TRUE(demo->running());

    const ExitInput input = GetParam();
    if (input.key != nullptr) {
        holdKey(display, input.key, 300);
    } else {
        holdButton(display, input.button, 300);
    }
    ASSERT_TRUE(demo->waitForExit(10000)) << "still running after " << input.name;
    EXPECT_EQ(demo->exitStatus(), 0);
    EXPECT_EQ(demo->errorOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Inputs, ExitWithFocusElsewhere,
                         ::testing::Values(ExitInput{"Escape", "Escape", 0}, ExitInput{"LeftButton", nullptr, 1},
                                           ExitInput{"RightButton", nullptr, 3}),
                         [](const ::testing::TestParamInfo<ExitInput>& info) { return std::string(info.param.name); });

// A key or button already down when the demo starts (a click that is still held, a button a
// compositor's Xwayland left held) does not end it: it counts once it has been let go and pressed
// again.
TEST(ExitInputs, AButtonOrKeyHeldFromBeforeTheRunDoesNotEndItUntilPressedAgain) {
    struct Held {
        const char* key;      // a key, or null
        unsigned int button;  // else a mouse button
    };
    for (const Held held : {Held{nullptr, 1}, Held{"Escape", 0}}) {
        XServer server;
        Display* display = server.display();
        ASSERT_NE(display, nullptr);
        movePointer(display, 100, 100);
        if (held.key != nullptr) {
            pressKey(display, held.key, true);
        } else {
            XTestFakeButtonEvent(display, held.button, True, CurrentTime);
            XSync(display, False);
        }
        std::unique_ptr<Program> demo(startDemo(server));
        ASSERT_TRUE(waitForWindowAt(display, "Tarnive", Geometry{480, 180, 960, 720}, 10000)) << demo->errorOutput();
        sleepFor(500);
        EXPECT_TRUE(demo->running()) << "ended by what was down before it started";
        if (held.key != nullptr) {
            pressKey(display, held.key, false);
        } else {
            XTestFakeButtonEvent(display, held.button, False, CurrentTime);
            XSync(display, False);
        }
        sleepFor(300);
        EXPECT_TRUE(demo->running()) << "ended by the release";
        if (held.key != nullptr) {
            holdKey(display, held.key, 300);
        } else {
            holdButton(display, held.button, 300);
        }
        ASSERT_TRUE(demo->waitForExit(10000)) << "a new press ends it";
        EXPECT_EQ(demo->exitStatus(), 0);
    }
}
