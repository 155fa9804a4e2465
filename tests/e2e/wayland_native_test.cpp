// The demo as a native Wayland client (TARNIVE_BACKEND=wayland), on compositors started without
// Xwayland, each nested in a private Xvfb so that XTest input on that Xvfb reaches the compositor
// as a real seat's input. There is no X server of the session to ask where the window is: the
// picture is read from the outer Xvfb's screen, where the compositor's output is shown.
#include <gtest/gtest.h>

#include <glob.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "tests/e2e/compositor.h"
#include "tests/e2e/x_session.h"

#include <X11/extensions/XTest.h>

namespace {

// The capture tool's screen has the window at 480,180 (960x720) and the pointer at 1010,420. The
// demo asks for its first window there too, and a native client's window keeps that place as
// its own, so the pointer at the same offset on the surface gives the same frame.
const int captureLeft = 480;
const int captureTop = 180;
const int capturePointerX = 1010;
const int capturePointerY = 420;

// The compositor's output, at the top-left of the outer screen.
const Geometry output = {0, 0, 1920, 1080};

bool installed(const std::string& name) {
    const std::string binary = name == "kwin" ? "kwin_wayland" : name;
    return access(("/usr/bin/" + binary).c_str(), X_OK) == 0;
}

// What each compositor does with the demo's first window (asked for 960x720), as measured.
struct Compositor {
    const char* name;
    int width;        // the window's size on the output
    int height;
    bool placedKnown; // the compositor puts it at a place of its own that the test knows
    int x;
    int y;
};

void PrintTo(const Compositor& compositor, std::ostream* out) { *out << compositor.name; }

// The smallest rectangle of the output below weston's panel that differs from the picture before:
// the new window, where its edges differ from what it covers.
Geometry changedArea(const std::vector<unsigned char>& before, const std::vector<unsigned char>& now) {
    // Weston's panel along the top shows a clock: a minute turning over there is no window. New
    // windows are placed below it.
    const int panelRows = 48;
    return ::changedArea(before, now, output.width, output.height, panelRows);
}

// The offset in a window of that size at which the pointer gives the same picture as the capture
// tool's pointer over its 960x720 window: the program maps the pointer from the window's top-left
// across its whole size, and the column and row come out the same when the fractions are the same.
bool pointerOffsetFor(const Geometry& window, int* dx, int* dy) {
    const int columns = (capturePointerX - captureLeft) * window.width;
    const int rowsFromBottom = (captureTop + 720 - capturePointerY) * window.height;
    if (columns % 960 != 0 || rowsFromBottom % 720 != 0 || window.width < 960 || window.height < 720) {
        return false;
    }
    *dx = columns / 960;
    *dy = window.height - rowsFromBottom / 720;
    return true;
}

void pressButton(Display* seat, unsigned int button, bool down) {
    XTestFakeButtonEvent(seat, button, down ? True : False, CurrentTime);
    XSync(seat, False);
}

// Through a compositor under load a pass can take long: as a person does, hold the input until
// what it does has happened, pressing it again if not.
bool holdUntil(const std::function<void(bool)>& press, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        press(true);
        const bool happened = waitUntil(done, 1000);
        press(false);
        if (happened) {
            return true;
        }
        sleepFor(100);
    }
    return false;
}

class NativeDemoOnWayland : public ::testing::TestWithParam<Compositor> {
protected:
    void SetUp() override {
        const char* name = GetParam().name;
        if (!installed(name)) {
            GTEST_SKIP() << name << " is not installed (scripts/test.sh installs it)";
        }
        session_.reset(new NestedCompositor(name, 0, false));
        if (!session_->unavailable().empty()) {
            GTEST_SKIP() << session_->unavailable();
        }
        ASSERT_TRUE(session_->ready()) << name << " without Xwayland did not start:\n" << session_->log();
    }
    void measured(const std::string& what) { std::printf("measured on %s: %s\n", GetParam().name, what.c_str()); }

    // The demo started as the session's native client; the picture before it, for finding its window.
    void startDemo(const std::vector<std::string>& extraEnvironment = {}) {
        // A shell may still be fading its desktop in: the picture before is a steady one.
        before_ = readScreen(session_->seat(), output);
        waitUntil(
            [&] {
                sleepFor(300);
                std::vector<unsigned char> now = readScreen(session_->seat(), output);
                const bool steady = now == before_;
                before_.swap(now);
                return steady;
            },
            10000);
        std::vector<std::string> environment = session_->waylandClientEnvironment();
        environment.push_back("TARNIVE_BACKEND=wayland");
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        demo_.reset(new Program(TARNIVE_BINARY, {}, "", environment));
    }

    // Where the compositor shows the demo's window, once it has shown it and it stays there.
    bool waitForWindow(Geometry* placed) {
        const Compositor& expected = GetParam();
        Geometry last = {0, 0, 0, 0};
        int steady = 0;
        const bool found = waitUntil(
            [&] {
                if (!demo_->running()) {
                    return false;
                }
                std::vector<unsigned char> shot = readScreen(session_->seat(), output);
                Geometry now = changedArea(before_, shot);
                if (expected.placedKnown && now.width > 0) {
                    now = Geometry{expected.x, expected.y, expected.width, expected.height};
                }
                steady = now == last && now.width == expected.width && now.height == expected.height ? steady + 1 : 0;
                last = now;
                return steady >= 3;
            },
            20000);
        *placed = last;
        return found;
    }

    std::unique_ptr<NestedCompositor> session_;
    std::unique_ptr<Program> demo_;
    std::vector<unsigned char> before_;
};

}  // namespace

TEST_P(NativeDemoOnWayland, ShowsTheFrameForThePointerOnItsWindowAndEscapeEndsIt) {
    NestedCompositor& session = *session_;
    const std::unordered_set<std::string> frames = captureFrames(capturePointerX, capturePointerY);
    ASSERT_FALSE(frames.empty());
    startDemo();
    Geometry placed = {0, 0, 0, 0};
    ASSERT_TRUE(waitForWindow(&placed)) << "no window of " << GetParam().width << "x" << GetParam().height
                                        << " shown (last seen " << describe(placed) << "): "
                                        << demo_->errorOutput() << session.log();
    measured("first window " + describe(placed));
    int dx = 0;
    int dy = 0;
    ASSERT_TRUE(pointerOffsetFor(placed, &dx, &dy)) << describe(placed);
    // The pointer enters the output from outside and comes to rest on the surface; mutter's nested
    // backend follows it only once it has seen a relative motion.
    movePointer(session.seat(), placed.x + dx - 1, placed.y + dy);
    XTestFakeRelativeMotionEvent(session.seat(), 1, 0, CurrentTime);
    XSync(session.seat(), False);
    const Geometry picture = {placed.x, placed.y + placed.height - 720, 960, 720};
    ::testing::AssertionResult shown = ::testing::AssertionFailure();
    EXPECT_TRUE(waitUntil([&] { return bool(shown = picturedAsOneOf(readScreen(session.seat(), picture), 3, frames)); },
                          5000))
        << "the picture follows the pointer's place on the surface, from the window's kept place: " << shown.message();
    ASSERT_TRUE(holdUntil([&](bool down) { pressKey(session.seat(), "Escape", down); },
                          [&] { return !demo_->running(); }))
        << "Escape with the focus ends it";
    EXPECT_EQ(demo_->exitStatus(), 0);
    EXPECT_EQ(demo_->errorOutput(), "");
}

TEST_P(NativeDemoOnWayland, ALeftClickOnItsWindowEndsIt) {
    NestedCompositor& session = *session_;
    startDemo();
    Geometry placed = {0, 0, 0, 0};
    ASSERT_TRUE(waitForWindow(&placed)) << "no window shown: " << demo_->errorOutput() << session.log();
    movePointer(session.seat(), placed.x + 199, placed.y + 200);
    XTestFakeRelativeMotionEvent(session.seat(), 1, 0, CurrentTime);
    XSync(session.seat(), False);
    ASSERT_TRUE(holdUntil([&](bool down) { pressButton(session.seat(), 1, down); }, [&] { return !demo_->running(); }))
        << "the left button on the window ends the run";
    EXPECT_EQ(demo_->exitStatus(), 0);
    EXPECT_EQ(demo_->errorOutput(), "");
}

// F1 makes the window again at 320x240: the new toplevel has the keyboard, so Escape ends the run.
// That it was made again is read from libwayland's trace of the client's requests.
TEST_P(NativeDemoOnWayland, AfterARebuildEscapeReachesTheNewWindow) {
    NestedCompositor& session = *session_;
    startDemo({"WAYLAND_DEBUG=client"});
    Geometry placed = {0, 0, 0, 0};
    ASSERT_TRUE(waitForWindow(&placed)) << "no window shown: " << demo_->errorOutput() << session.log();
    // The pointer where the small window comes too (centred on most; weston's place is its own).
    movePointer(session.seat(), placed.x + placed.width / 2 - 1, placed.y + placed.height / 2);
    XTestFakeRelativeMotionEvent(session.seat(), 1, 0, CurrentTime);
    XSync(session.seat(), False);
    const std::string rebuilt = ".set_min_size(320, 240)";
    ASSERT_TRUE(holdUntil([&](bool down) { pressKey(session.seat(), "F1", down); },
                          [&] { return demo_->errorOutput().find(rebuilt) != std::string::npos; }))
        << "F1 rebuilds it";
    // Once F1 is up the window stops changing (the new window's keyboard entry may still have
    // seen it down, once).
    sleepFor(500);
    const int made = occurrences(demo_->errorOutput(), ".set_min_size(");
    sleepFor(1000);
    EXPECT_EQ(occurrences(demo_->errorOutput(), ".set_min_size("), made) << "F1 is no longer held";
    ASSERT_TRUE(holdUntil([&](bool down) { pressKey(session.seat(), "Escape", down); },
                          [&] { return !demo_->running(); }))
        << "Escape reaches the rebuilt window";
    EXPECT_EQ(demo_->exitStatus(), 0);
}

TEST_P(NativeDemoOnWayland, AKilledCompositorEndsItWithOneLineAndStatusOne) {
    NestedCompositor& session = *session_;
    startDemo();
    Geometry placed = {0, 0, 0, 0};
    ASSERT_TRUE(waitForWindow(&placed)) << "no window shown: " << demo_->errorOutput() << session.log();
    const auto killed = std::chrono::steady_clock::now();
    session.killCompositor();
    ASSERT_TRUE(demo_->waitForExit(10000)) << "the demo ends when its compositor goes";
    const long long milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed).count();
    measured("ended " + std::to_string(milliseconds) + " ms after the compositor was killed");
    EXPECT_EQ(demo_->exitStatus(), 1);
    EXPECT_EQ(demo_->errorOutput(),
              "tarnive: lost the connection to the Wayland compositor \"" + session.waylandDisplay() + "\"\n");
}

// Weston places a new window at a place of its own choosing (found on the screen); sway floats
// a window of fixed size and centres it; mutter and KWin place it themselves, about the centre (on
// their dark backgrounds the black edges of the picture are not told apart, so their places are
// the measured ones, and the picture confirms them); cage makes every window the output's size.
INSTANTIATE_TEST_SUITE_P(
    Compositors, NativeDemoOnWayland,
    ::testing::Values(Compositor{"weston", 960, 720, false, 0, 0}, Compositor{"mutter", 960, 720, true, 479, 119},
                      Compositor{"kwin", 960, 720, true, 480, 180}, Compositor{"sway", 960, 720, false, 0, 0},
                      Compositor{"cage", 1920, 1080, true, 0, 0}),
    [](const ::testing::TestParamInfo<Compositor>& info) { return std::string(info.param.name); });

namespace {

// The area of the output that differs from the picture before, once it has stayed the same for
// a moment (0x0 when nothing differs).
Geometry steadyChange(Display* seat, const std::vector<unsigned char>& before, int timeoutMilliseconds) {
    Geometry last = {-1, -1, -1, -1};
    int steady = 0;
    waitUntil(
        [&] {
            const Geometry now = changedArea(before, readScreen(seat, output));
            steady = now == last ? steady + 1 : 0;
            last = now;
            return steady >= 3;
        },
        timeoutMilliseconds);
    return last;
}

}  // namespace

// How the error box is dismissed: a key ("Return", "space", "Escape"), or "click" on its OK button.
class NativeErrorBoxOnWeston : public ::testing::TestWithParam<const char*> {};

// Without EGL (no vendor library) the window gets no pixel format: the program's error box is a
// toplevel of the backend's own, drawn with its words, which Enter, Space, Escape or a click on
// its button dismiss (the box's keys are not the program's: Escape there does not end the run).
TEST_P(NativeErrorBoxOnWeston, ShowsUntilDismissed) {
    const std::string way = GetParam();
    NestedCompositor session("weston", 0, false);
    ASSERT_TRUE(session.ready()) << "weston without Xwayland did not start:\n" << session.log();
    // The pointer rests in a corner of the output, where the box does not come, so that keys reach
    // the compositor (the outer server's focus follows the pointer) and its image stays put.
    movePointer(session.seat(), 1900, 1060);
    std::vector<unsigned char> before = readScreen(session.seat(), output);
    waitUntil(
        [&] {
            sleepFor(300);
            std::vector<unsigned char> now = readScreen(session.seat(), output);
            const bool steady = now == before;
            before.swap(now);
            return steady;
        },
        10000);
    std::vector<std::string> environment = session.waylandClientEnvironment();
    environment.push_back("TARNIVE_BACKEND=wayland");
    environment.push_back("__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl_vendor.json");
    Program demo(TARNIVE_BINARY, {}, "", environment);
    ASSERT_TRUE(waitUntil([&] { return !demo.errorOutput().empty(); }, 10000));
    EXPECT_EQ(demo.errorOutput(), "ERROR: Can't Find A Suitable PixelFormat.\n");
    const Geometry box = steadyChange(session.seat(), before, 10000);
    std::printf("measured on weston: the error box %s\n", describe(box).c_str());
    EXPECT_GE(box.width, 240) << describe(box);
    EXPECT_GE(box.height, 100) << describe(box);
    EXPECT_LT(box.width, 800) << describe(box);
    // Its caption bar at the top, its face below, in the box's own colours.
    const std::vector<unsigned char> face = readScreen(session.seat(), Geometry{box.x + 2, box.y + box.height - 4, 1, 1});
    EXPECT_EQ(face, (std::vector<unsigned char>{0xD4, 0xD0, 0xC8})) << "the box's face is drawn";
    // The keyboard and the pointer are the box's; once dismissed, the run goes on without a window.
    if (way == "click") {
        // The OK button, 88 pixels wide, centred 20 pixels above the bottom.
        movePointer(session.seat(), box.x + box.width / 2 - 1, box.y + box.height - 30);
        movePointer(session.seat(), box.x + box.width / 2, box.y + box.height - 30);
        sleepFor(200);
        pressButton(session.seat(), 1, true);
        sleepFor(100);
        pressButton(session.seat(), 1, false);
        // Back to its corner, so that its image is not in the way of what is compared below.
        movePointer(session.seat(), 1900, 1060);
    } else {
        pressKey(session.seat(), way.c_str(), true);
        sleepFor(100);
        pressKey(session.seat(), way.c_str(), false);
    }
    // Where it was, the desktop shows again (the panel's clock may have moved on meanwhile).
    std::vector<unsigned char> covered;
    for (int row = box.y; row < box.y + box.height; ++row) {
        const size_t at = (static_cast<size_t>(row) * output.width + box.x) * 3;
        covered.insert(covered.end(), before.begin() + at, before.begin() + at + box.width * 3);
    }
    EXPECT_TRUE(waitUntil([&] { return readScreen(session.seat(), box) == covered; }, 5000))
        << way << " dismisses the box";
    sleepFor(300);
    EXPECT_TRUE(demo.running());
}

INSTANTIATE_TEST_SUITE_P(Ways, NativeErrorBoxOnWeston, ::testing::Values("Return", "space", "Escape", "click"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });


// Sway offers idle inhibitors (weston 10 does not; there the session bus's inhibitor is asked
// for instead). The window refuses the screen saver, so its surface holds an inhibitor from the
// first window on, and a rebuilt window's new surface gets one of its own. What the client asks
// for is read from libwayland's own trace of its requests.
TEST(NativeDemoOnSway, TheWindowsSurfaceHoldsAnIdleInhibitorAcrossARebuild) {
    if (access("/usr/bin/sway", X_OK) != 0) {
        GTEST_SKIP() << "sway is not installed (scripts/test.sh installs it)";
    }
    NestedCompositor session("sway", 0, false);
    if (!session.unavailable().empty()) {
        GTEST_SKIP() << session.unavailable();
    }
    ASSERT_TRUE(session.ready()) << "sway without Xwayland did not start:\n" << session.log();
    std::vector<std::string> environment = session.waylandClientEnvironment();
    environment.push_back("TARNIVE_BACKEND=wayland");
    environment.push_back("WAYLAND_DEBUG=client");
    Program demo(TARNIVE_BINARY, {}, "", environment);
    const std::string inhibitor = "zwp_idle_inhibit_manager_v1@";
    const std::string created = ".create_inhibitor(";
    ASSERT_TRUE(waitUntil([&] { return occurrences(demo.errorOutput(), created) >= 1; }, 10000))
        << "the first window's surface gets an inhibitor";
    EXPECT_NE(demo.errorOutput().find(inhibitor), std::string::npos);
    // The pointer on the window (centred, 960x720), F1: the window is made again at 320x240.
    movePointer(session.seat(), 959, 540);
    movePointer(session.seat(), 960, 540);
    ASSERT_TRUE(holdUntil([&](bool down) { pressKey(session.seat(), "F1", down); },
                          [&] { return occurrences(demo.errorOutput(), created) >= 2; }))
        << "the rebuilt window's surface gets an inhibitor too";
    // The first window's inhibitor went with it, before its surface.
    const std::string trace = demo.errorOutput();
    const size_t dropped = trace.find("-> zwp_idle_inhibitor_v1@");
    EXPECT_NE(dropped, std::string::npos) << "the first inhibitor is destroyed";
    EXPECT_EQ(trace.compare(trace.find('.', dropped), 10, ".destroy()"), 0);
    // The new window is centred too: Escape with the pointer and the focus on it ends the run.
    ASSERT_TRUE(holdUntil([&](bool down) { pressKey(session.seat(), "Escape", down); },
                          [&] { return !demo.running(); }))
        << "Escape ends it";
    EXPECT_EQ(demo.exitStatus(), 0);
}

namespace {

// The sizes the run's toplevels were made fixed at, in order, from libwayland's trace ("960, 720").
std::vector<std::string> fixedSizes(const std::string& trace) {
    std::vector<std::string> sizes;
    const std::string request = ".set_min_size(";
    for (size_t at = trace.find(request); at != std::string::npos; at = trace.find(request, at + 1)) {
        const size_t begin = at + request.size();
        sizes.push_back(trace.substr(begin, trace.find(')', begin) - begin));
    }
    return sizes;
}

std::string lastFixedSize(const std::string& trace) {
    const std::vector<std::string> sizes = fixedSizes(trace);
    return sizes.empty() ? "" : sizes.back();
}

// The compositors that offer xdg_activation_v1 (weston 10 and cage 0.1.4 do not), as the first
// table has them.
class NativeFocusOnWayland : public NativeDemoOnWayland {};

}  // namespace

// F5, then F1 20 ms later, while the window made for F5 is still on its way: the window being
// replaced hands its focus to the next through an activation token, so F1 is not lost in between
// (it reaches the replaced surface, kept until the next window has the keyboard, or that window):
// the run is rebuilt twice and ends at 320x240, and Escape reaches that window. Without the
// handover kwin and sway lost F1 there each time (the run stayed at 1600x1200), mutter in some runs.
TEST_P(NativeFocusOnWayland, KeysPressedDuringARebuildAreNotLost) {
    NestedCompositor& session = *session_;
    startDemo({"WAYLAND_DEBUG=client"});
    Geometry placed = {0, 0, 0, 0};
    ASSERT_TRUE(waitForWindow(&placed)) << "no window shown: " << demo_->errorOutput() << session.log();
    // The pointer at the centre, where the windows of every scale come.
    movePointer(session.seat(), placed.x + placed.width / 2 - 1, placed.y + placed.height / 2);
    XTestFakeRelativeMotionEvent(session.seat(), 1, 0, CurrentTime);
    XSync(session.seat(), False);
    sleepFor(500);
    // The four events go in one request each, the server spacing them 10 ms apart itself (XTest's
    // delay), so that the client's own scheduling cannot stretch them: F1 goes down 20 ms after F5.
    Display* seat = session.seat();
    const KeyCode f5 = XKeysymToKeycode(seat, XStringToKeysym("F5"));
    const KeyCode f1 = XKeysymToKeycode(seat, XStringToKeysym("F1"));
    long long apart = 0;
    std::vector<std::string> made;
    // A loaded program may read both presses in one pass, before the first rebuild: it then takes
    // F1 first (320x240, then 1600x1200), and the keys never met a rebuild. Pressed again then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const size_t before = fixedSizes(demo_->errorOutput()).size();
        const auto pressed = std::chrono::steady_clock::now();
        XTestFakeKeyEvent(seat, f5, True, 0);
        XTestFakeKeyEvent(seat, f5, False, 10);
        XTestFakeKeyEvent(seat, f1, True, 10);
        XTestFakeKeyEvent(seat, f1, False, 10);
        XSync(seat, False);
        apart = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed)
                    .count();
        waitUntil([&] { return fixedSizes(demo_->errorOutput()).size() >= before + 2; }, 5000);
        sleepFor(300);
        const std::vector<std::string> sizes = fixedSizes(demo_->errorOutput());
        made.assign(sizes.begin() + static_cast<long>(before), sizes.end());
        if (made != std::vector<std::string>{"320, 240", "1600, 1200"}) {
            break;
        }
    }
    const std::string told = made.empty() ? "none" : made.front() + (made.size() > 1 ? " then " + made.back() : "");
    ASSERT_EQ(made, (std::vector<std::string>{"1600, 1200", "320, 240"}))
        << "F5 rebuilds it at scale 5, and F1, pressed while that window was being made, at scale 1; made: " << told;
    // Once the handover has settled (the replaced surface is kept 500 ms at most), Escape reaches
    // the last window.
    sleepFor(1000);
    ASSERT_TRUE(holdUntil([&](bool down) { pressKey(session.seat(), "Escape", down); },
                          [&] { return !demo_->running(); }))
        << "Escape reaches the last window";
    EXPECT_EQ(demo_->exitStatus(), 0);
    const std::string trace = demo_->errorOutput();
    EXPECT_EQ(lastFixedSize(trace), "320, 240");
    // The token is asked on the surface that had the keyboard, with the serial of its last event.
    const size_t asked = trace.find(".get_activation_token(");
    ASSERT_NE(asked, std::string::npos) << "the compositor's activation is used";
    EXPECT_NE(trace.find(".set_serial(", asked), std::string::npos);
    EXPECT_NE(trace.find(".set_surface(", asked), std::string::npos);
    const bool activated = trace.find(".activate(", asked) != std::string::npos;
    measured(std::string("F5 then F1 20 ms later (sent in ") + std::to_string(apart) +
             " ms): the last window " + lastFixedSize(trace) + ", the token " +
             (activated ? "used on a new window" : "not used"));
}

INSTANTIATE_TEST_SUITE_P(
    Compositors, NativeFocusOnWayland,
    ::testing::Values(Compositor{"mutter", 960, 720, true, 479, 119}, Compositor{"kwin", 960, 720, true, 480, 180},
                      Compositor{"sway", 960, 720, false, 0, 0}),
    [](const ::testing::TestParamInfo<Compositor>& info) { return std::string(info.param.name); });

namespace {

// What libwayland's trace tells of the run's frames: the commits asked (one a presented frame,
// and so one a pass) and the frame callbacks the compositor answered (not the syncs of roundtrips).
struct FrameCounts {
    int commits;
    int framesDone;
};

FrameCounts countFrames(const std::string& trace) {
    FrameCounts counts = {0, 0};
    std::unordered_set<std::string> asked;
    const std::string frame = ".frame(new id wl_callback@";
    size_t begin = 0;
    while (begin < trace.size()) {
        size_t end = trace.find('\n', begin);
        if (end == std::string::npos) {
            end = trace.size();
        }
        const std::string line = trace.substr(begin, end - begin);
        begin = end + 1;
        const size_t framed = line.find(frame);
        const size_t callback = line.find("] wl_callback@");
        if (line.find(" -> wl_surface@") != std::string::npos && line.find(".commit()") != std::string::npos) {
            ++counts.commits;
        } else if (framed != std::string::npos) {
            asked.insert(line.substr(framed + frame.size(), line.find(')', framed) - framed - frame.size()));
        } else if (callback != std::string::npos && line.find(".done(") != std::string::npos) {
            const size_t id = callback + 14;
            if (asked.erase(line.substr(id, line.find('.', id) - id)) != 0) {
                ++counts.framesDone;
            }
        }
    }
    return counts;
}

// A command of the session run to its end through the shell; what it printed is in *said.
bool runInSession(const NestedCompositor& session, const std::string& command, std::string* said = nullptr) {
    Program program("/bin/sh", {"-c", "exec " + command + " 1>&2"}, "", session.waylandClientEnvironment());
    const bool ended = program.waitForExit(10000);
    if (said != nullptr) {
        *said = program.errorOutput();
    }
    return ended && program.exitStatus() == 0;
}

// The session's XDG_RUNTIME_DIR, as its native clients are given it.
std::string runtimeFolder(const NestedCompositor& session) {
    for (const std::string& entry : session.waylandClientEnvironment()) {
        if (entry.compare(0, 16, "XDG_RUNTIME_DIR=") == 0) {
            return entry.substr(16);
        }
    }
    return "";
}

// swaymsg through sway's own socket in the runtime folder, with its arguments as the shell reads them.
bool swayCommand(const NestedCompositor& session, const std::string& arguments, std::string* said) {
    glob_t found = {};
    std::string socket;
    if (glob((runtimeFolder(session) + "/sway-ipc.*.sock").c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
        socket = found.gl_pathv[0];
    }
    globfree(&found);
    return !socket.empty() && runInSession(session, "swaymsg -s '" + socket + "' " + arguments, said);
}

// A KWin script run through its scripting interface on the session bus.
bool kwinScript(const NestedCompositor& session, const std::string& name, const std::string& script,
                std::string* said) {
    const std::string path = runtimeFolder(session) + "/" + name + ".js";
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    std::fputs(script.c_str(), file);
    std::fclose(file);
    const std::string call = "dbus-send --session --print-reply --dest=org.kde.KWin /Scripting org.kde.kwin.Scripting.";
    return runInSession(session, "sh -c \"" + call + "loadScript string:" + path + " string:" + name + " && " + call +
                                     "start && " + call + "unloadScript string:" + name + "\"",
                        said);
}

// How a compositor hides a window by its own means, and shows it again.
struct Hiding {
    const char* compositor;
    const char* how;      // "scratchpad", "minimize", "covered" (a fullscreen terminal over it)
    bool silent;          // the compositor sends no frame callbacks to the hidden window (as measured)
    const char* skipped;  // why it is not tested (null: it is)
};

void PrintTo(const Hiding& hiding, std::ostream* out) { *out << hiding.compositor; }

class HiddenNativeDemo : public ::testing::TestWithParam<Hiding> {};

const std::string tarniveWindow = "[app_id=invalid.tarnive.tarnive]";

}  // namespace

// Hidden by the compositor, the window's frames are no longer drawn, and a compositor may send it
// no frame callbacks at all: each frame waits one 60 Hz period at most, so the passes go on (the
// commits of its frames keep coming), and shown again its frames are drawn again at once.
TEST_P(HiddenNativeDemo, PassesGoOnWhileHiddenAndFramesComeBackAtOnceWhenShown) {
    const Hiding& hiding = GetParam();
    if (hiding.skipped != nullptr) {
        GTEST_SKIP() << hiding.skipped;
    }
    if (!installed(hiding.compositor)) {
        GTEST_SKIP() << hiding.compositor << " is not installed (scripts/test.sh installs it)";
    }
    NestedCompositor session(hiding.compositor, 0, false);
    if (!session.unavailable().empty()) {
        GTEST_SKIP() << session.unavailable();
    }
    ASSERT_TRUE(session.ready()) << hiding.compositor << " without Xwayland did not start:\n" << session.log();
    std::vector<std::string> environment = session.waylandClientEnvironment();
    environment.push_back("TARNIVE_BACKEND=wayland");
    environment.push_back("WAYLAND_DEBUG=client");
    Program demo(TARNIVE_BINARY, {}, "", environment);
    const auto counts = [&] { return countFrames(demo.errorOutput()); };
    ASSERT_TRUE(waitUntil([&] { return counts().framesDone >= 10; }, 20000)) << "its frames are drawn";
    std::unique_ptr<Program> cover;
    const std::string how = hiding.how;
    std::string said;
    if (how == "scratchpad") {
        ASSERT_TRUE(swayCommand(session, "'" + tarniveWindow + " move scratchpad'", &said)) << said;
    } else if (how == "minimize") {
        ASSERT_TRUE(kwinScript(session, "tarnive_minimize", "workspace.activeClient.minimized = true;\n", &said))
            << said;
    } else {
        std::vector<std::string> coverEnvironment = privateHomeEnvironment(runtimeFolder(session) + "/cover",
                                                                           runtimeFolder(session));
        coverEnvironment.push_back("WAYLAND_DISPLAY=" + session.waylandDisplay());
        cover.reset(new Program("/usr/bin/weston-terminal", {"--fullscreen"}, "", coverEnvironment));
    }
    // Hidden: the passes, and what the compositor still answers, over a second.
    sleepFor(1000);
    const FrameCounts hidden = counts();
    sleepFor(1000);
    const FrameCounts later = counts();
    ASSERT_TRUE(demo.running()) << demo.errorOutput();
    const int passes = later.commits - hidden.commits;
    const int answered = later.framesDone - hidden.framesDone;
    // Up to 60 a second by the bound; a wait for a callback that never comes would give none.
    EXPECT_GE(passes, 10) << "the passes go on while the window is hidden";
    if (hiding.silent) {
        EXPECT_EQ(answered, 0) << "no frame is drawn while hidden, so the bound keeps the passes going";
    }
    // Shown again: timed from the end of the compositor's command (or of the cover); a frame drawn
    // before that counts as at once.
    const FrameCounts before = counts();
    if (how == "scratchpad") {
        ASSERT_TRUE(swayCommand(session, "'" + tarniveWindow + " scratchpad show'", &said)) << said;
    } else if (how == "minimize") {
        ASSERT_TRUE(kwinScript(session, "tarnive_restore",
                               "workspace.clientList().forEach(function (window) {\n"
                               "    if (window.minimized) { window.minimized = false; workspace.activeClient = window; }\n"
                               "});\n",
                               &said))
            << said;
    } else {
        cover.reset();
    }
    const auto shown = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitUntil([&] { return counts().framesDone > before.framesDone; }, 5000)) << "its frames are drawn again";
    const long long resumed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - shown).count();
    EXPECT_LE(resumed, 200) << "the frames come back at once, not after a wait of the program's";
    std::printf("measured on %s (%s): %d passes and %d frames drawn in a hidden second; drawn again %lld ms after "
                "it was shown\n",
                hiding.compositor, hiding.how, passes, answered, resumed);
}

INSTANTIATE_TEST_SUITE_P(Compositors, HiddenNativeDemo,
                         ::testing::Values(Hiding{"weston", "covered", false, nullptr},
                                           Hiding{"mutter", "covered", false,
                                                  "mutter 43 nested answers its frame callbacks later than the 60 Hz "
                                                  "bound here, so the trace shows almost none answered, hidden or not"},
                                           Hiding{"kwin", "minimize", true, nullptr},
                                           Hiding{"sway", "scratchpad", true, nullptr},
                                           Hiding{"cage", "covered", false, nullptr}),
                         [](const ::testing::TestParamInfo<Hiding>& info) {
                             return std::string(info.param.compositor);
                         });

namespace {

// The compositors that offer idle inhibitors (weston 10 and mutter 43 do not), and whether their
// own view of a window tells that it inhibits idleness (sway's tree).
struct Inhibiting {
    const char* compositor;
    bool treeTells;
};

void PrintTo(const Inhibiting& inhibiting, std::ostream* out) { *out << inhibiting.compositor; }

class IdleInhibitedNativeDemo : public ::testing::TestWithParam<Inhibiting> {};

// The node of sway's tree (`swaymsg -t get_tree`, JSON) that holds the text at `at`: from the
// brace that opens it to the one that closes it.
std::string enclosingNode(const std::string& tree, size_t at) {
    int depth = 0;
    size_t begin = at;
    while (begin > 0) {
        --begin;
        if (tree[begin] == '}') {
            ++depth;
        } else if (tree[begin] == '{' && depth-- == 0) {
            break;
        }
    }
    depth = 0;
    size_t end = at;
    for (; end < tree.size(); ++end) {
        if (tree[end] == '{') {
            ++depth;
        } else if (tree[end] == '}' && depth-- == 0) {
            break;
        }
    }
    return tree.substr(begin, end + 1 - begin);
}

}  // namespace

// While the demo runs its window's surface holds an idle inhibitor (the window refuses the screen
// saver), and the compositor honours it: an idle client of the session (swayidle, through
// ext-idle-notify or org_kde_kwin_idle, with a timeout of 1 s) is not told of idleness while the
// demo runs, and is once it has ended.
TEST_P(IdleInhibitedNativeDemo, TheWindowHoldsOffTheCompositorsIdlenessUntilTheRunEnds) {
    const Inhibiting& inhibiting = GetParam();
    if (!installed(inhibiting.compositor)) {
        GTEST_SKIP() << inhibiting.compositor << " is not installed (scripts/test.sh installs it)";
    }
    if (access("/usr/bin/swayidle", X_OK) != 0) {
        GTEST_SKIP() << "swayidle is not installed (scripts/test.sh installs it)";
    }
    NestedCompositor session(inhibiting.compositor, 0, false);
    if (!session.unavailable().empty()) {
        GTEST_SKIP() << session.unavailable();
    }
    ASSERT_TRUE(session.ready()) << inhibiting.compositor << " without Xwayland did not start:\n" << session.log();
    // The pointer where the window comes (centred, or the whole output), so that keys reach it.
    movePointer(session.seat(), 959, 540);
    movePointer(session.seat(), 960, 540);
    std::vector<std::string> environment = session.waylandClientEnvironment();
    environment.push_back("TARNIVE_BACKEND=wayland");
    environment.push_back("WAYLAND_DEBUG=client");
    Program demo(TARNIVE_BINARY, {}, "", environment);
    // The inhibitor is made on the surface that becomes the window's toplevel.
    const std::string created = ".create_inhibitor(new id zwp_idle_inhibitor_v1@";
    ASSERT_TRUE(waitUntil([&] { return demo.errorOutput().find(created) != std::string::npos; }, 20000))
        << "the window's surface gets an inhibitor: " << demo.errorOutput();
    std::string trace = demo.errorOutput();
    const size_t surfaceAt = trace.find(", wl_surface@", trace.find(created));
    const std::string surface = trace.substr(surfaceAt + 2, trace.find(')', surfaceAt) - surfaceAt - 2);
    EXPECT_NE(trace.find(".get_xdg_surface(new id xdg_surface@"), std::string::npos);
    EXPECT_NE(trace.find(surface + ")\n", trace.find(".get_xdg_surface(")), std::string::npos)
        << "the inhibitor's " << surface << " is the window's";
    ASSERT_TRUE(waitUntil([&] { return countFrames(demo.errorOutput()).framesDone >= 5; }, 20000))
        << "the window is shown";
    if (inhibiting.treeTells) {
        std::string tree;
        ASSERT_TRUE(swayCommand(session, "-t get_tree", &tree)) << tree;
        const size_t view = tree.find("\"app_id\": \"invalid.tarnive.tarnive\"");
        ASSERT_NE(view, std::string::npos) << tree;
        const std::string node = enclosingNode(tree, view);
        EXPECT_NE(node.find("\"inhibit_idle\": true"), std::string::npos) << node;
    }
    const std::string idle = runtimeFolder(session) + "/idle";
    std::vector<std::string> idleEnvironment = session.waylandClientEnvironment();
    Program idleClient("/usr/bin/swayidle", {"-w", "timeout", "1", "touch " + idle}, "", idleEnvironment);
    sleepFor(3000);
    EXPECT_TRUE(idleClient.running()) << idleClient.errorOutput();
    EXPECT_NE(access(idle.c_str(), F_OK), 0) << "the compositor is not idle while the demo runs";
    ASSERT_TRUE(holdUntil([&](bool down) { pressKey(session.seat(), "Escape", down); },
                          [&] { return !demo.running(); }))
        << "Escape ends it";
    EXPECT_EQ(demo.exitStatus(), 0);
    const auto ended = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitUntil([&] { return access(idle.c_str(), F_OK) == 0; }, 10000))
        << "idle once the demo has ended: " << idleClient.errorOutput();
    const long long after =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - ended).count();
    std::printf("measured on %s: not idle for 3 s of the run; idle %lld ms after its end (timeout 1 s)\n",
                inhibiting.compositor, after);
}

INSTANTIATE_TEST_SUITE_P(Compositors, IdleInhibitedNativeDemo,
                         ::testing::Values(Inhibiting{"kwin", false}, Inhibiting{"sway", true},
                                           Inhibiting{"cage", false}),
                         [](const ::testing::TestParamInfo<Inhibiting>& info) {
                             return std::string(info.param.compositor);
                         });

// Where the compositor offers wp_presentation (weston, mutter and sway here), the frames' refresh
// period is asked of it: one report at a time, each answered as presented or discarded, and the
// period told (where one is: 0 means unknown) is the output's.
class PresentationOnWayland : public ::testing::TestWithParam<const char*> {};

TEST_P(PresentationOnWayland, PresentedFramesReportTheirRefreshPeriodOneAtATime) {
    const std::string name = GetParam();
    if (!installed(name)) {
        GTEST_SKIP() << name << " is not installed (scripts/test.sh installs it)";
    }
    NestedCompositor session(name, 0, false);
    if (!session.unavailable().empty()) {
        GTEST_SKIP() << session.unavailable();
    }
    ASSERT_TRUE(session.ready()) << name << " without Xwayland did not start:\n" << session.log();
    std::vector<std::string> environment = session.waylandClientEnvironment();
    environment.push_back("WAYLAND_DEBUG=client");
    Program demo(TARNIVE_BINARY, {}, "", environment);
    const auto presented = [&] { return occurrences(demo.errorOutput(), ".presented("); };
    ASSERT_TRUE(waitUntil([&] { return presented() >= 10; }, 15000))
        << "frames are reported presented: " << demo.errorOutput().substr(0, 3000);
    const std::string trace = demo.errorOutput();
    const int asked = occurrences(trace, ".feedback(");
    const int answered = occurrences(trace, ".presented(") + occurrences(trace, ".discarded(");
    EXPECT_GE(asked, 10);
    EXPECT_LE(asked - answered, 1) << "one report asked at a time";
    const size_t at = trace.rfind(".presented(");
    unsigned seconds[2] = {0, 0};
    unsigned nanoseconds = 0;
    unsigned refresh = 0;
    ASSERT_EQ(std::sscanf(trace.c_str() + at, ".presented(%u, %u, %u, %u", &seconds[0], &seconds[1], &nanoseconds,
                          &refresh),
              4)
        << trace.substr(at, 120);
    std::printf("measured on %s: refresh period %u ns\n", name.c_str(), refresh);
    // The nested outputs run at 60 Hz.
    EXPECT_TRUE(refresh == 0 || (refresh > 16466667u && refresh < 16866667u)) << trace.substr(at, 120);
}

INSTANTIATE_TEST_SUITE_P(Compositors, PresentationOnWayland, ::testing::Values("weston", "mutter", "sway"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
