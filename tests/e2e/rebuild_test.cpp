// Two hundred rebuilds in a row (F1 held) leave nothing behind that grows: the demo's X
// resources (windows, colormaps, GLX contexts...), its open files and its memory stay flat. And
// under a window manager, with another window beside the demo's, a key pressed while a rebuild
// replaces the window is still the demo's: none goes to the other window.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>

#include "tests/e2e/x_session.h"

namespace {

struct Footprint {
    std::map<std::string, int> resources;  // the client's X resources by type
    long residentKilobytes;
    int openFiles;
};

XID clientBaseOf(Display* display, Window window) {
    int count = 0;
    XResClient* clients = nullptr;
    XID base = 0;
    if (XResQueryClients(display, &count, &clients)) {
        for (int index = 0; index < count; ++index) {
            if ((window & ~clients[index].resource_mask) == clients[index].resource_base) {
                base = clients[index].resource_base;
            }
        }
        XFree(clients);
    }
    return base;
}

std::map<std::string, int> resourcesOf(Display* display, XID clientBase) {
    std::map<std::string, int> resources;
    int count = 0;
    XResType* types = nullptr;
    if (XResQueryClientResources(display, clientBase, &count, &types)) {
        for (int index = 0; index < count; ++index) {
            char* name = XGetAtomName(display, types[index].resource_type);
            resources[name != nullptr ? name : "?"] = static_cast<int>(types[index].count);
            if (name != nullptr) {
                XFree(name);
            }
        }
        XFree(types);
    }
    return resources;
}

long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
    }
    return -1;
}

int openFiles(pid_t pid) {
    int count = 0;
    DIR* directory = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    while (directory != nullptr && readdir(directory) != nullptr) {
        ++count;
    }
    if (directory != nullptr) {
        closedir(directory);
    }
    return count;
}

// Holds F1 until the demo has mapped `count` new windows (one per rebuild), then lets go.
int rebuild(Display* display, int count) {
    int mapped = 0;
    pressKey(display, "F1", true);
    waitUntil(
        [&] {
            mapped += mappedSince(display);
            return mapped >= count;
        },
        60000);
    pressKey(display, "F1", false);
    return mapped;
}

Footprint settledFootprint(Display* display, pid_t pid) {
    // Let the last rebuild finish and the window settle before looking.
    sleepFor(500);
    const Window window = findWindowNamed(display, "Tarnive");
    return Footprint{resourcesOf(display, clientBaseOf(display, window)), residentKilobytes(pid), openFiles(pid)};
}

std::string describe(const std::map<std::string, int>& resources) {
    std::string text;
    for (const auto& entry : resources) {
        text += entry.first + "=" + std::to_string(entry.second) + " ";
    }
    return text;
}

}  // namespace

TEST(DemoRebuilds, TwoHundredInARowLeaveNothingGrowing) {
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    std::unique_ptr<Program> demo(startDemo(server));
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", Geometry{480, 180, 960, 720}, 10000)) << demo->errorOutput();
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    // A first few rebuilds warm up what is made once (GL driver state, caches).
    ASSERT_GE(rebuild(display, 20), 20);
    const Footprint before = settledFootprint(display, demo->pid());
    ASSERT_GE(rebuild(display, 200), 200);
    const Footprint after = settledFootprint(display, demo->pid());

    EXPECT_FALSE(before.resources.empty());
    EXPECT_EQ(before.resources, after.resources) << describe(before.resources) << "then " << describe(after.resources);
    EXPECT_EQ(before.openFiles, after.openFiles);
    std::printf("resident memory after 20 rebuilds %ld kB, after 200 more %ld kB\n", before.residentKilobytes,
                after.residentKilobytes);
#if !defined(__SANITIZE_ADDRESS__)
    // (Under AddressSanitizer freed memory waits in its quarantine, so the figure says nothing.)
    EXPECT_LT(after.residentKilobytes - before.residentKilobytes, 2048) << "kilobytes grown over 200 rebuilds";
#endif
    EXPECT_TRUE(demo->running());
    EXPECT_EQ(demo->errorOutput(), "") << "no message box came";

    endDemoWithEscape(display, *demo);
}

namespace {

// The key events the window got since the last call (the caller selected them on it).
int keyEventsOn(Display* display, Window window) {
    int count = 0;
    XEvent event;
    while (XCheckWindowEvent(display, window, KeyPressMask | KeyReleaseMask, &event)) {
        ++count;
    }
    return count;
}

}  // namespace

TEST(DemoRebuildsUnderAWindowManager, F5ThenF1WithinThirtyMillisecondsEndsAtScaleOneAndNoKeyGoesElsewhere) {
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(server.startWindowManager()) << "openbox did not start";
    // The window the manager gives the focus to when the demo's focused window goes away.
    const Window other = openOtherWindow(display, 0, 0, 300, 200);
    XSelectInput(display, other, KeyPressMask | KeyReleaseMask);
    movePointer(display, 960, 540);
    for (int run = 0; run < 6; ++run) {
        std::unique_ptr<Program> demo(startDemo(server));
        ASSERT_TRUE(waitForWindowAt(display, "Tarnive", Geometry{480, 180, 960, 720}, 10000)) << demo->errorOutput();
        const Window window = findWindowNamed(display, "Tarnive");
        ASSERT_TRUE(waitUntil([&] { return focusedWindow(display) == window; }, 5000)) << "run " << run;
        sleepFor(500);
        keyEventsOn(display, other);
        // F5 tapped, and F1 down 30 ms after it (held for a tap's 150 ms) while F5's window is made.
        pressKey(display, "F5", true);
        sleepFor(20);
        pressKey(display, "F5", false);
        sleepFor(10);
        pressKey(display, "F1", true);
        sleepFor(150);
        pressKey(display, "F1", false);
        const Window last = waitForSteadyWindowAt(display, "Tarnive", Geometry{800, 420, 320, 240}, 5000);
        EXPECT_NE(last, 0u) << "run " << run << ": the run ends at scale 1, not at "
                            << rootGeometry(display, findWindowNamed(display, "Tarnive")).width << " wide";
        EXPECT_TRUE(waitUntil([&] { return focusedWindow(display) == last; }, 2000)) << "run " << run;
        EXPECT_EQ(keyEventsOn(display, other), 0) << "run " << run << ": keys reached the other window";
        ASSERT_NO_FATAL_FAILURE(endDemoWithEscape(display, *demo));
        EXPECT_EQ(demo->errorOutput(), "");
    }
}
