// The screen saver refused through the session bus, against a real service: xscreensaver's
// xscreensaver-systemd on a private session bus. It serves org.freedesktop.ScreenSaver only while
// org.freedesktop.login1 answers on the system bus, so a stand-in does on a second private bus.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/e2e/x_session.h"

namespace {

const char* const saverService = "/usr/libexec/xscreensaver/xscreensaver-systemd";

// Ends the demo as endDemoWithEscape does, and it said nothing.
void endSilentlyWithEscape(Display* display, Program& demo) {
    ASSERT_NO_FATAL_FAILURE(endDemoWithEscape(display, demo));
    EXPECT_EQ(demo.errorOutput(), "");
}

}  // namespace

TEST(DemoSessionInhibitor, IsHeldWhileTheWindowLivesThroughARebuildAndHandedBackAtExit) {
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    MessageBus systemBus;
    MessageBus sessionBus;
    ASSERT_FALSE(systemBus.address().empty());
    ASSERT_FALSE(sessionBus.address().empty());
    const std::string onSystemBus = "DBUS_SYSTEM_BUS_ADDRESS=" + systemBus.address();
    const std::string onSessionBus = "DBUS_SESSION_BUS_ADDRESS=" + sessionBus.address();
    Program login1(TARNIVE_LOGIN1_STAND_IN, {}, "", {onSystemBus});
    ASSERT_TRUE(waitUntil([&] { return login1.errorOutput() == "ready\n"; }, 10000)) << login1.errorOutput();
    Program saver(saverService, {"-verbose"}, server.name(), {onSystemBus, onSessionBus});
    ASSERT_TRUE(waitUntil(
        [&] { return saver.errorOutput().find("registered as \"org.freedesktop.ScreenSaver\"") != std::string::npos; },
        10000))
        << saver.errorOutput();

    std::unique_ptr<Program> demo(startDemo(server, {onSessionBus}));
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", Geometry{480, 180, 960, 720}, 10000)) << demo->errorOutput();
    const std::string inhibited = "inhibited by \"Tarnive\" (";
    const std::string handedBack = "uninhibited by \"Tarnive\" (";
    EXPECT_TRUE(waitUntil([&] { return occurrences(saver.errorOutput(), inhibited) >= 1; }, 5000))
        << saver.errorOutput();

    holdKey(display, "F1", 300);
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", Geometry{800, 420, 320, 240}, 5000));
    sleepFor(300);
    // "uninhibited" contains "inhibited": one of each so far would be one hand-back and two takes.
    EXPECT_EQ(occurrences(saver.errorOutput(), handedBack), 0) << "the rebuild keeps it:\n" << saver.errorOutput();
    EXPECT_EQ(occurrences(saver.errorOutput(), inhibited), 1) << "taken once:\n" << saver.errorOutput();

    endSilentlyWithEscape(display, *demo);
    // Handed back by the call (with its cookie), not only dropped with the connection.
    EXPECT_TRUE(waitUntil([&] { return occurrences(saver.errorOutput(), handedBack) == 1; }, 5000))
        << saver.errorOutput();
    EXPECT_NE(saver.errorOutput().find("cookie"), std::string::npos);
}

TEST(DemoSessionInhibitor, WithoutABusOrWithoutTheServiceTheDemoRunsAndSaysNothing) {
    MessageBus emptyBus;
    ASSERT_FALSE(emptyBus.address().empty());
    const struct {
        const char* what;
        std::string environment;
    } cases[] = {
        {"no bus at that address", "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/tarnive-bus"},
        {"a bus without the service", "DBUS_SESSION_BUS_ADDRESS=" + emptyBus.address()},
    };
    for (const auto& entry : cases) {
        XServer server;
        Display* display = server.display();
        ASSERT_NE(display, nullptr);
        std::unique_ptr<Program> demo(startDemo(server, {entry.environment}));
        EXPECT_TRUE(waitForWindowAt(display, "Tarnive", Geometry{480, 180, 960, 720}, 10000)) << entry.what;
        endSilentlyWithEscape(display, *demo);
    }
}
