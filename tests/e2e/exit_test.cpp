// Escape and either mouse button end the run with status 0, whichever window has the focus.
#include <gtest/gtest.h>

#include <memory>

#include "tests/e2e/x_session.h"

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
