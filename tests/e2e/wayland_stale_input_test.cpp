// A key already held when the demo's window gets the keyboard (the Enter of a launcher, an Escape
// from the run before) comes in wl_keyboard.enter's list of pressed keys: natively it counts only
// once it has been let go and pressed again, so that it does not end the run at once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/compositor.h"  // first: gtest before Xlib's None

namespace {

class StaleKeyOnWayland : public ::testing::TestWithParam<const char*> {};

bool installed(const std::string& name) {
    const std::string program = name == "kwin" ? "kwin_wayland" : name;
    return access(("/usr/bin/" + program).c_str(), X_OK) == 0;
}

// The keyboard's events in libwayland's trace, for a failure's message.
std::string keyboardTrace(const std::string& trace) {
    std::string lines;
    size_t start = 0;
    while (start < trace.size()) {
        size_t end = trace.find('\n', start);
        end = end == std::string::npos ? trace.size() : end;
        const std::string line = trace.substr(start, end - start);
        if (line.find("wl_keyboard@") != std::string::npos) {
            lines += line + "\n";
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace

TEST_P(StaleKeyOnWayland, AnEscapeHeldBeforeTheWindowCountsOnlyOncePressedAgain) {
    const std::string name = GetParam();
    if (!installed(name)) {
        GTEST_SKIP() << name << " is not installed (scripts/test.sh installs it)";
    }
    NestedCompositor session(name, 0, false);
    if (!session.unavailable().empty()) {
        GTEST_SKIP() << session.unavailable();
    }
    ASSERT_TRUE(session.ready()) << name << " without Xwayland did not start:\n" << session.log();
    // The pointer in the middle of the output, where every compositor puts (or makes) the window.
    movePointer(session.seat(), 959, 540);
    movePointer(session.seat(), 960, 540);
    // KWin's nested backend passes the outer server's auto-repeat on as a release and a press,
    // which would be a new press: a held key here stays simply held.
    XAutoRepeatOff(session.seat());
    pressKey(session.seat(), "Escape", true);
    std::vector<std::string> environment = session.waylandClientEnvironment();
    environment.push_back("WAYLAND_DEBUG=client");
    Program demo(TARNIVE_BINARY, {}, "", environment);
    // The keyboard enters the window with Escape among its pressed keys.
    const auto entered = [&] {
        const std::string trace = demo.errorOutput();
        const size_t at = trace.find("wl_keyboard@");
        return at != std::string::npos && trace.find(".enter(", at) != std::string::npos;
    };
    const bool gotKeyboard = waitUntil(entered, 15000);
    if (!gotKeyboard) {
        pressKey(session.seat(), "Escape", false);
    }
    ASSERT_TRUE(gotKeyboard) << "the window gets the keyboard: " << demo.errorOutput().substr(0, 3000);
    sleepFor(1000);
    EXPECT_TRUE(demo.running()) << "the held Escape does not end the run: " << keyboardTrace(demo.errorOutput());
    pressKey(session.seat(), "Escape", false);
    sleepFor(300);
    EXPECT_TRUE(demo.running()) << "nor does letting it go";
    // Pressed anew, it ends the run as Escape does.
    for (int attempt = 0; attempt < 10 && demo.running(); ++attempt) {
        pressKey(session.seat(), "Escape", true);
        waitUntil([&] { return !demo.running(); }, 1000);
        pressKey(session.seat(), "Escape", false);
    }
    ASSERT_TRUE(demo.waitForExit(5000)) << "Escape pressed again ends it";
    EXPECT_EQ(demo.exitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(Compositors, StaleKeyOnWayland, ::testing::Values("weston", "mutter", "kwin", "sway", "cage"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
