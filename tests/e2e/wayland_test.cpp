// The demo on the Wayland desktops people run, through Xwayland: weston, mutter (GNOME's
// compositor), kwin_wayland (KDE's), sway and cage, each nested in a private Xvfb so that XTest
// input on that Xvfb reaches the compositor as a real seat's input (a headless compositor has no
// seat, and XTest on Xwayland itself would bypass the seat's focus).
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/compositor.h"
#include "tests/e2e/x_session.h"

namespace {

// The capture tool's screen has the window at 480,180 (960x720) and the pointer at 1010,420.
const int captureLeft = 480;
const int captureTop = 180;
const int capturePointerX = 1010;
const int capturePointerY = 420;

Window demoWindow(Display* display) { return findWindowNamed(display, "Tarnive"); }

}  // namespace

// For gtest's messages, found beside Geometry.
static void PrintTo(const Geometry& geometry, std::ostream* out) { *out << describe(geometry); }

namespace {

// Where the compositor put the window, once it has placed it (some move a frame after mapping).
Geometry settledPlacement(Display* display, Window window) {
    Geometry placed = rootGeometry(display, window);
    for (int still = 0; still < 5; sleepFor(100)) {
        const Geometry now = rootGeometry(display, window);
        still = now == placed ? still + 1 : 0;
        placed = now;
    }
    return placed;
}

// Through a compositor under load a pass can take long, and a key that the compositor hands to
// Xwayland with the keyboard focus is down in Xwayland without an input event. As a person does:
// hold the input until what it does has happened, pressing it again if not.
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

void holdEscapeUntilEnded(Display* seat, Program& demo) {
    ASSERT_TRUE(holdUntil([&](bool down) { pressKey(seat, "Escape", down); }, [&] { return !demo.running(); }));
    EXPECT_EQ(demo.exitStatus(), 0);
}

// The pointer to (x, y) of the output, from inside the compositor's window: true once Xwayland
// has it there.
bool pointTo(NestedCompositor& session, int x, int y) {
    movePointer(session.seat(), x, y);
    const auto arrived = [&] { return session.xwaylandHasPointerAt(x, y); };
    return waitUntil(arrived, 2000) || session.enterAt(x, y);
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

// The picture the program draws from the client area's lower-left corner, at scale 3.
bool windowShowsOneOf(Display* display, Window window, const Geometry& geometry,
                const std::unordered_set<std::string>& frames) {
    const Geometry picture = {0, geometry.height - 720, 960, 720};
    return bool(picturedAsOneOf(readDrawable(display, window, picture), 3, frames));
}

// The demo started in the session, and its first window once the compositor has given it the
// focus (0 if it does not come).
Window startFocusedDemo(NestedCompositor& session, std::unique_ptr<Program>* demo) {
    demo->reset(startDemoOn(session.xwaylandName(), session.clientEnvironment()));
    Window window = 0;
    waitUntil([&] { return (window = demoWindow(session.xwayland())) != 0; }, 20000);
    const bool focused = window != 0 && waitUntil([&] { return focusedWindow(session.xwayland()) == window; }, 10000);
    return focused ? window : 0;
}

// True once the condition has held for a while without a break (focus passes through None).
bool waitUntilSteady(const std::function<bool()>& condition, int steadyMilliseconds, int timeoutMilliseconds) {
    int steady = 0;
    return waitUntil(
        [&] {
            steady = condition() ? steady + 20 : 0;
            return steady >= steadyMilliseconds;
        },
        timeoutMilliseconds);
}

// The same window at the same place for that long: nothing rebuilds or moves it.
::testing::AssertionResult staysPut(Display* display, Window window, const Geometry& geometry, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 50) {
        const Window now = demoWindow(display);
        if (now != window || !(rootGeometry(display, now) == geometry)) {
            return ::testing::AssertionFailure() << "after " << waited << " ms the window " << describe(geometry)
                                                 << " became " << now << " " << describe(rootGeometry(display, now));
        }
        sleepFor(50);
    }
    return ::testing::AssertionSuccess();
}

bool installed(const std::string& name) {
    const std::string binary = name == "kwin" ? "kwin_wayland" : name;
    return access(("/usr/bin/" + binary).c_str(), X_OK) == 0 && access("/usr/bin/Xwayland", X_OK) == 0;
}

// What each compositor does with the demo's windows, as measured (nested, 1920x1080 output).
struct Compositor {
    const char* name;
    Geometry first;       // the first window, asked for 960x720 at 480,180
    Geometry afterM;      // after M with the pointer at 800,500
    std::vector<Geometry> tallWindow;  // F5's window, asked for 1600x1200 at 160,-60: one of these
};

void PrintTo(const Compositor& compositor, std::ostream* out) { *out << compositor.name; }

class DemoOnWayland : public ::testing::TestWithParam<Compositor> {
protected:
    void SetUp() override {
        const char* name = GetParam().name;
        if (!installed(name)) {
            GTEST_SKIP() << name << " is not installed (scripts/test.sh installs it)";
        }
        session_.reset(new NestedCompositor(name));
        if (!session_->unavailable().empty()) {
            GTEST_SKIP() << session_->unavailable();
        }
        ASSERT_TRUE(session_->ready()) << name << " with Xwayland did not start:\n" << session_->log();
    }
    void measured(const std::string& what) { std::printf("measured on %s: %s\n", GetParam().name, what.c_str()); }
    std::unique_ptr<NestedCompositor> session_;
};

}  // namespace

TEST_P(DemoOnWayland, ShowsTheFrameForThePointerRelativeToItsRealPlaceBeforeAndAfterM) {
    NestedCompositor& session = *session_;
    const std::unordered_set<std::string> frames = captureFrames(capturePointerX, capturePointerY);
    ASSERT_FALSE(frames.empty());
    std::unique_ptr<Program> demo;
    const Window window = startFocusedDemo(session, &demo);
    ASSERT_NE(window, 0u) << "no focused window: " << demo->errorOutput();
    // Where the compositor put it, read back, not assumed.
    const Geometry placed = settledPlacement(session.xwayland(), window);
    measured("first window " + describe(placed));
    EXPECT_EQ(placed, GetParam().first) << describe(placed);
    int dx = 0;
    int dy = 0;
    ASSERT_TRUE(pointerOffsetFor(placed, &dx, &dy)) << describe(placed);
    ASSERT_TRUE(session.enterAt(placed.x + dx, placed.y + dy)) << "the pointer reached Xwayland";
    EXPECT_TRUE(waitUntil([&] { return windowShowsOneOf(session.xwayland(), window, placed, frames); }, 5000))
        << "the picture is steered by the pointer's place relative to the window " << describe(placed);

    // M asks to move it to the pointer; the compositor may do that, change it or ignore it.
    ASSERT_TRUE(pointTo(session, 800, 500));
    holdKey(session.seat(), "m", 500);
    sleepFor(300);
    const Geometry moved = settledPlacement(session.xwayland(), window);
    measured("M with the pointer at 800,500: " + describe(moved));
    EXPECT_EQ(moved, GetParam().afterM) << describe(moved);
    ASSERT_TRUE(pointerOffsetFor(moved, &dx, &dy)) << describe(moved);
    ASSERT_TRUE(pointTo(session, moved.x + dx, moved.y + dy));
    EXPECT_TRUE(waitUntil([&] { return windowShowsOneOf(session.xwayland(), window, moved, frames); }, 3000))
        << "after M the picture follows the pointer relative to where the window really is, " << describe(moved);
    holdEscapeUntilEnded(session.seat(), *demo);
    EXPECT_EQ(demo->errorOutput(), "");
}

TEST_P(DemoOnWayland, AfterATapOfF1F3OrF5TheWindowStopsChanging) {
    NestedCompositor& session = *session_;
    // A native window is open, as on a desktop: while the demo's window is being rebuilt the
    // compositor may give it the keyboard focus, and the key's release goes there.
    ASSERT_TRUE(session.startTerminalAndWaitUntilShown()) << "weston-terminal shows";
    std::unique_ptr<Program> demo;
    ASSERT_NE(startFocusedDemo(session, &demo), 0u) << "no focused window: " << demo->errorOutput();
    // The pointer rests where every size covers it.
    ASSERT_TRUE(session.enterAt(960, 540));
    for (const char* key : {"F1", "F3", "F5", "F1", "F3", "F5"}) {
        const Window before = demoWindow(session.xwayland());
        // A tap of 0.3 s, again if the demo did not see it (no new window came).
        const bool rebuilt = holdUntil(
            [&](bool down) {
                pressKey(session.seat(), key, down);
                if (down) {
                    sleepFor(300);
                }
            },
            [&] {
                const Window now = demoWindow(session.xwayland());
                return now != 0 && now != before;
            });
        ASSERT_TRUE(rebuilt) << key << " made no new window: the focus is on " << focusedWindow(session.xwayland())
                             << ", the demo's window is " << before;
        // Soon after the release the last window is there to stay: the same window at the same
        // place for a second (a loaded program may still be making the one its last pass asked for).
        Window last = 0;
        Geometry geometry = {0, 0, 0, 0};
        waitUntilSteady(
            [&] {
                const Window now = demoWindow(session.xwayland());
                const Geometry place = rootGeometry(session.xwayland(), now);
                const bool same = now != 0 && now == last && place == geometry;
                last = now;
                geometry = place;
                return same;
            },
            1000, 8000);
        ASSERT_NE(last, 0u) << key;
        measured(std::string(key) + " gives " + describe(geometry));
        if (std::string(key) == "F5") {
            const std::vector<Geometry>& accepted = GetParam().tallWindow;
            EXPECT_NE(std::find(accepted.begin(), accepted.end(), geometry), accepted.end()) << describe(geometry);
        }
        EXPECT_TRUE(staysPut(session.xwayland(), last, geometry, 1000)) << key << " is no longer held";
        EXPECT_TRUE(waitUntil([&] { return focusedWindow(session.xwayland()) == last; }, 5000))
            << key << ": the new window has the focus";
    }
    holdEscapeUntilEnded(session.seat(), *demo);
}

// The size the window asks for (its fixed-size hints, as the X server holds them): the program's
// scale, also where the compositor imposes another size.
Geometry askedSize(Display* display, Window window) {
    XSizeHints hints = {};
    long supplied = 0;
    if (window == 0 || !XGetWMNormalHints(display, window, &hints, &supplied) || !(hints.flags & PMaxSize)) {
        return Geometry{0, 0, 0, 0};
    }
    return Geometry{0, 0, hints.max_width, hints.max_height};
}

long long fileSize(const std::string& path) {
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

// The sizes of the windows made on the root since the last call, in order (the caller selected
// SubstructureNotifyMask on it); every queued event is taken.
std::vector<Geometry> madeSizes(Display* display) {
    XSync(display, False);
    std::vector<Geometry> sizes;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify) {
            sizes.push_back(Geometry{0, 0, event.xcreatewindow.width, event.xcreatewindow.height});
        }
    }
    return sizes;
}

// A person's quick "F5, F1": F1 goes down 30 ms after F5, while the demo replaces its window for
// F5, and is held for a tap's 150 ms (F5 is let go first: each pass that finds F5 held rebuilds
// at scale 5 again).
void tapF5ThenF1(Display* seat) {
    pressKey(seat, "F5", true);
    sleepFor(20);
    pressKey(seat, "F5", false);
    sleepFor(10);
    pressKey(seat, "F1", true);
    sleepFor(150);
    pressKey(seat, "F1", false);
}

TEST_P(DemoOnWayland, F5ThenF1WithinThirtyMillisecondsEndsAtScaleOneAndNothingReachesTheTerminal) {
    NestedCompositor& session = *session_;
    // A native terminal beside the demo, whose shell keeps every byte typed into it: while the
    // demo's window is replaced the compositor must not hand it the keys.
    const std::string folder = makePrivateHome();
    ASSERT_FALSE(folder.empty());
    const std::shared_ptr<void> removed(nullptr, [&](void*) { removeFolder(folder); });
    const std::string typed = folder + "/typed";
    ASSERT_TRUE(session.startRecordingTerminalAndWaitUntilShown(typed)) << "weston-terminal shows";
    // The seat's keys reach the compositor while the pointer is in its window (Xwayland, under a
    // native window that covers the output, does not see it there).
    movePointer(session.seat(), 2300, 1300);
    movePointer(session.seat(), 959, 540);
    XTestFakeRelativeMotionEvent(session.seat(), 1, 0, CurrentTime);
    XSync(session.seat(), False);
    ASSERT_TRUE(holdUntil([&](bool down) { pressKey(session.seat(), "a", down); }, [&] { return fileSize(typed) > 0; }))
        << "a key typed into the focused terminal reaches its file";
    const bool imposesSize = GetParam().first.width != 960;
    // Mutter and KWin move their keyboard focus to the new window as it maps, before its surface
    // can take keys: a key pressed in that moment reaches no client at all (the layer cannot hear
    // it). There a lost F1 is measured, not failed; a key typed into the terminal fails everywhere.
    const std::string name = GetParam().name;
    const bool mayDropKeysWhileFocusMoves = name == "mutter" || name == "kwin";
    // The demo's windows as they are made (the sizes asked for, whatever the compositor makes of them).
    XSelectInput(session.xwayland(), DefaultRootWindow(session.xwayland()), SubstructureNotifyMask);
    const int runs = 6;
    int counted = 0;
    int together = 0;
    int lost = 0;
    int reachedTerminal = 0;
    for (int attempt = 0; counted < runs && attempt < 3 * runs; ++attempt) {
        std::vector<std::string> environment = session.clientEnvironment();
        environment.push_back("TARNIVE_BACKEND=x11");
        std::unique_ptr<Program> demo(startDemoOn(session.xwaylandName(), environment));
        Window window = 0;
        waitUntil([&] { return (window = demoWindow(session.xwayland())) != 0; }, 20000);
        ASSERT_TRUE(window != 0 && waitUntil([&] { return focusedWindow(session.xwayland()) == window; }, 10000))
            << "attempt " << attempt << ": no focused window: " << demo->errorOutput();
        if (attempt == 0) {
            // The pointer rests where every size of the window covers it.
            ASSERT_TRUE(session.enterAt(960, 540));
        }
        // Past the layer's settling after the first map.
        sleepFor(500);
        madeSizes(session.xwayland());
        const long long typedBefore = fileSize(typed);
        tapF5ThenF1(session.seat());
        // The last window is the one that stays, focused and unchanged, for half a second.
        Window last = 0;
        waitUntilSteady(
            [&] {
                const Window now = demoWindow(session.xwayland());
                const bool same = now != 0 && now == last && focusedWindow(session.xwayland()) == now;
                last = now;
                return same;
            },
            500, 5000);
        sleepFor(200);
        const Geometry asked = askedSize(session.xwayland(), last);
        const Geometry real = rootGeometry(session.xwayland(), last);
        const bool atScaleOne =
            asked.width == 320 && asked.height == 240 && (imposesSize || (real.width == 320 && real.height == 240));
        const long long terminalGot = fileSize(typed) - typedBefore;
        // A pass that came late saw F1 already down with F5 and rebuilt for both, the higher
        // scale last: the keys reached the demo, but the window was not replaced in between.
        const std::vector<Geometry> made = madeSizes(session.xwayland());
        const auto madeLast = [&](int width) {
            int at = -1;
            for (size_t index = 0; index < made.size(); ++index) {
                at = made[index].width == width ? static_cast<int>(index) : at;
            }
            return at;
        };
        if (!atScaleOne && terminalGot == 0 && madeLast(320) >= 0 && madeLast(320) < madeLast(1600)) {
            ++together;
            continue;
        }
        ++counted;
        lost += atScaleOne ? 0 : 1;
        reachedTerminal += terminalGot != 0 ? 1 : 0;
        EXPECT_TRUE((atScaleOne || mayDropKeysWhileFocusMoves) && terminalGot == 0)
            << "run " << counted - 1 << ": the window is " << describe(real) << ", asked " << asked.width << "x"
            << asked.height << "; the terminal got " << terminalGot << " bytes";
        if (terminalGot == 0) {
            ASSERT_NO_FATAL_FAILURE(holdEscapeUntilEnded(session.seat(), *demo));
        }
    }
    measured("F5 then F1 within 30 ms: F1 lost in " + std::to_string(lost) + " of " + std::to_string(counted) +
             " runs, keys typed into the terminal in " + std::to_string(reachedTerminal) + " (and " +
             std::to_string(together) + " runs in which one pass saw both keys)");
    EXPECT_EQ(counted, runs) << "runs in which the demo saw F5 before F1 went down";
}

TEST_P(DemoOnWayland, MHeldWhileANativeWindowTakesTheFocusIsLetGoAndEscapeWaitsForTheFocus) {
    NestedCompositor& session = *session_;
    const std::unordered_set<std::string> frames = captureFrames(capturePointerX, capturePointerY);
    ASSERT_FALSE(frames.empty());
    std::unique_ptr<Program> demo;
    const Window window = startFocusedDemo(session, &demo);
    ASSERT_NE(window, 0u) << "no focused window: " << demo->errorOutput();
    const Geometry placed = settledPlacement(session.xwayland(), window);
    ASSERT_TRUE(session.enterAt(placed.x + 300, placed.y + 300));

    // M goes down for the demo; a native Wayland window takes the focus; M comes up there.
    pressKey(session.seat(), "m", true);
    sleepFor(300);
    session.startTerminal();
    const bool terminalFocused =
        waitUntilSteady([&] { return focusedWindow(session.xwayland()) != window; }, 1000, 15000);
    pressKey(session.seat(), "m", false);
    ASSERT_TRUE(terminalFocused) << "weston-terminal did not take the focus";
    // Keys for the native window do not reach the demo.
    holdKey(session.seat(), "Escape", 1500);
    sleepFor(500);
    EXPECT_TRUE(demo->running()) << "Escape for weston-terminal does not reach the demo";

    // With the terminal gone, the compositor gives the focus back: M is up, so the window stays
    // where it is while the pointer moves, and the picture follows the pointer relative to it.
    session.stopTerminal();
    ASSERT_TRUE(waitUntil([&] { return focusedWindow(session.xwayland()) == window; }, 10000))
        << "the demo has the focus again";
    sleepFor(500);
    const Geometry settled = rootGeometry(session.xwayland(), window);
    int dx = 0;
    int dy = 0;
    ASSERT_TRUE(pointerOffsetFor(settled, &dx, &dy)) << describe(settled);
    for (const int step : {0, 1}) {
        ASSERT_TRUE(pointTo(session, settled.x + dx - 200 * step, settled.y + dy - 100 * step));
        EXPECT_TRUE(staysPut(session.xwayland(), window, settled, 600)) << "M is no longer held";
    }
    EXPECT_TRUE(waitUntil([&] { return windowShowsOneOf(session.xwayland(), window, settled, frames); }, 3000) ||
                (pointTo(session, settled.x + dx, settled.y + dy) &&
                 waitUntil([&] { return windowShowsOneOf(session.xwayland(), window, settled, frames); }, 3000)))
        << "the picture follows the pointer relative to the window " << describe(settled);
    holdEscapeUntilEnded(session.seat(), *demo);
}

TEST_P(DemoOnWayland, AKilledCompositorEndsItWithOneLineAndStatusOne) {
    NestedCompositor& session = *session_;
    std::unique_ptr<Program> demo;
    ASSERT_NE(startFocusedDemo(session, &demo), 0u) << "no focused window: " << demo->errorOutput();
    sleepFor(300);
    const auto killed = std::chrono::steady_clock::now();
    session.killCompositor();
    ASSERT_TRUE(demo->waitForExit(10000)) << "the demo ends when its display goes";
    const long long milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed).count();
    measured("ended " + std::to_string(milliseconds) + " ms after the compositor was killed");
    EXPECT_EQ(demo->exitStatus(), 1);
    const std::string said = demo->errorOutput();
    EXPECT_NE(said.find("tarnive: lost the connection to the X display"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
}

// Weston, sway and cage place X windows themselves and ignore M; mutter and KWin move the window
// but keep it on the screen; sway shrinks a window taller than the output to it, and cage makes
// every window the output's size.
INSTANTIATE_TEST_SUITE_P(
    Compositors, DemoOnWayland,
    ::testing::Values(
        Compositor{"weston", {480, 180, 960, 720}, {480, 180, 960, 720}, {{160, -60, 1600, 1200}}},
        Compositor{"mutter", {480, 180, 960, 720}, {800, 360, 960, 720}, {{160, 0, 1600, 1200}}},
        Compositor{"kwin", {480, 180, 960, 720}, {800, 360, 960, 720}, {{160, 0, 1600, 1200}}},
        // Sway mostly shrinks it to the output's height; now and then it keeps the height.
        Compositor{"sway", {480, 180, 960, 720}, {480, 180, 960, 720}, {{160, 0, 1600, 1080}, {160, 0, 1600, 1200}}},
        Compositor{"cage", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {{0, 0, 1920, 1080}}}),
    [](const ::testing::TestParamInfo<Compositor>& info) { return std::string(info.param.name); });

// Weston's own idle time shows what a compositor does with the X server's screen-saver suspension.
TEST(DemoOnWeston, TheXServersScreenSaverSuspensionDoesNotReachTheCompositor) {
    NestedCompositor session("weston", 2);
    ASSERT_TRUE(session.ready()) << "weston with Xwayland did not start:\n" << session.log();
    std::unique_ptr<Program> demo(startDemoOn(session.xwaylandName(), session.clientEnvironment()));
    ASSERT_TRUE(waitUntil([&] { return demoWindow(session.xwayland()) != 0; }, 20000)) << demo->errorOutput();
    // Weston's desktop at the bottom-left of its output: lit, then faded to black after two
    // seconds without input, while the demo runs and refuses the X screen saver.
    const auto lit = [&] { return westonDesktopLit(session.seat()); };
    // Input (the pointer entering) wakes it.
    movePointer(session.seat(), 1900, 1060);
    ASSERT_TRUE(waitUntil(lit, 1500)) << "the desktop is shown";
    EXPECT_TRUE(waitUntil([&] { return !lit(); }, 10000)) << "weston fades the screen";
    EXPECT_TRUE(demo->running());
}
