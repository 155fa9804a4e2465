// The demo in a Wayland session: weston with Xwayland, run on weston's X11 backend inside a
// private Xvfb, so that XTest input on that Xvfb reaches weston as a real seat's input (headless
// weston has no seat, and XTest on Xwayland itself would bypass the seat's focus).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "tests/e2e/x_session.h"

namespace {

// Weston's window on the outer server covers its top-left 1920x1080; the rest lets the pointer
// enter it from outside, which is where weston's backend starts following it.
const std::vector<std::string> outerScreen = {"-screen", "0", "2400x1400x24"};

std::string fileText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Weston's desktop at the bottom-left of its output, as the seat's screen shows it: lit once the
// shell has drawn its background, black once weston has faded the screen.
bool desktopLit(Display* seat) {
    for (unsigned char byte : readScreen(seat, Geometry{10, 960, 200, 100})) {
        if (byte != 0) {
            return true;
        }
    }
    return false;
}

// weston on the outer server, its Xwayland, and a connection of the test's own to Xwayland.
class WaylandSession {
public:
    // idleSeconds: weston's idle time before it fades and locks the screen (0: never).
    explicit WaylandSession(int idleSeconds = 0) : outer_(outerScreen) {
        if (outer_.display() == nullptr) {
            return;
        }
        // The pointer waits outside weston's window from the start: weston's keyboard follows the
        // outer server's focus, which follows the pointer, so each test enters it once, on purpose.
        movePointer(outer_.display(), 2300, 1300);
        char pattern[] = "/tmp/tarnive-wayland-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) {
            return;
        }
        runtimeDirectory_ = made;
        chmod(made, 0700);
        socket_ = "tarnive-" + std::to_string(getpid());
        log_ = runtimeDirectory_ + "/weston.log";
        weston_.reset(
            new Program("/usr/bin/weston",
                        {"--backend=x11-backend.so", "--use-pixman", "--width=1920", "--height=1080", "--xwayland",
                         "--idle-time=" + std::to_string(idleSeconds), "--socket=" + socket_, "--log=" + log_},
                        outer_.name(), {"XDG_RUNTIME_DIR=" + runtimeDirectory_}));
        // Weston picks the Xwayland display itself and says which in its log.
        const std::string listening = "xserver listening on display :";
        waitUntil(
            [&] {
                const std::string text = fileText(log_);
                const size_t at = text.find(listening);
                const size_t end =
                    at == std::string::npos ? at : text.find_first_not_of("0123456789", at + listening.size());
                if (end != std::string::npos && end > at + listening.size()) {
                    xwaylandName_ = text.substr(at + listening.size() - 1, end - (at + listening.size() - 1));
                }
                return !xwaylandName_.empty();
            },
            20000);
        // The shell's own clients come up first; a window mapped before them may lose the keyboard.
        if (xwaylandName_.empty() || !waitUntil([&] { return desktopLit(outer_.display()); }, 20000)) {
            return;
        }
        // Xwayland starts on the first client's connection.
        waitUntil(
            [&] {
                xwayland_ = XOpenDisplay(xwaylandName_.c_str());
                return xwayland_ != nullptr;
            },
            20000);
    }
    ~WaylandSession() {
        if (xwayland_ != nullptr) {
            XCloseDisplay(xwayland_);
        }
        // Weston ends its Xwayland and its own clients when it is asked to end.
        for (Program* program : {terminal_.get(), weston_.get()}) {
            if (program != nullptr && program->running()) {
                kill(program->pid(), SIGTERM);
                program->waitForExit(5000);
            }
        }
        terminal_.reset();
        weston_.reset();
        if (!runtimeDirectory_.empty()) {
            const std::string command = "rm -rf '" + runtimeDirectory_ + "'";
            if (std::system(command.c_str()) != 0) {
                std::fprintf(stderr, "could not remove %s\n", runtimeDirectory_.c_str());
            }
        }
    }
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    bool ready() const { return xwayland_ != nullptr; }
    std::string log() const { return fileText(log_); }
    Display* seat() const { return outer_.display(); }
    // Input goes in here, as a person's would.
    Display* xwayland() const { return xwayland_; }
    const std::string& xwaylandName() const { return xwaylandName_; }
    void stopTerminal() { terminal_.reset(); }
    void startTerminal() {
        terminal_.reset(new Program("/usr/bin/weston-terminal", {}, "",
                                    {"XDG_RUNTIME_DIR=" + runtimeDirectory_, "WAYLAND_DISPLAY=" + socket_}));
    }

private:
    XServer outer_;
    std::string runtimeDirectory_;
    std::string socket_;
    std::string log_;
    std::string xwaylandName_;
    std::unique_ptr<Program> weston_;
    std::unique_ptr<Program> terminal_;
    Display* xwayland_ = nullptr;
};

// The demo's window once Xwayland shows it, at the size asked for.
Window waitForDemoWindow(Display* display, int width, int height, int timeoutMilliseconds) {
    Window window = 0;
    waitUntil(
        [&] {
            window = findWindowNamed(display, "Tarnive");
            const Geometry geometry = rootGeometry(display, window);
            return window != 0 && geometry.width == width && geometry.height == height;
        },
        timeoutMilliseconds);
    return window;
}

// Through weston and Xwayland under load a pass can take long, and a key that weston hands to
// Xwayland with the keyboard focus (pressed while the focus was still on its way) is down in
// Xwayland's state without an input event, so the demo does not see it until it is pressed again.
// As a person does: hold the input until what it does has happened, pressing it again if not.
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

bool holdUntilExit(Program& demo, const std::function<void(bool)>& press) {
    return holdUntil(press, [&] { return !demo.running(); });
}

// The pointer enters weston's window from outside and comes to rest over the demo's window: true
// once weston has passed it on to Xwayland (after which weston also takes the outer keys).
bool enterOverDemo(const WaylandSession& session, int x, int y) {
    movePointer(session.seat(), 2300, 1300);
    movePointer(session.seat(), x, y);
    return waitUntil(
        [&] {
            Window root = 0;
            Window child = 0;
            int rootX = 0;
            int rootY = 0;
            int windowX = 0;
            int windowY = 0;
            unsigned int mask = 0;
            XQueryPointer(session.xwayland(), DefaultRootWindow(session.xwayland()), &root, &child, &rootX, &rootY,
                          &windowX, &windowY, &mask);
            return rootX == x && rootY == y;
        },
        10000);
}

// The demo started in the session, and its first window once weston has given it the focus (0
// if it does not come).
Window startFocusedDemo(const WaylandSession& session, std::unique_ptr<Program>* demo) {
    demo->reset(startDemoOn(session.xwaylandName()));
    const Window window = waitForDemoWindow(session.xwayland(), 960, 720, 20000);
    const bool focused = window != 0 && waitUntil([&] { return focusedWindow(session.xwayland()) == window; }, 10000);
    return focused ? window : 0;
}

std::string focusReport(Display* display) {
    const Window window = findWindowNamed(display, "Tarnive");
    const Geometry geometry = rootGeometry(display, window);
    return "window " + std::to_string(window) + " " + std::to_string(geometry.width) + "x" +
           std::to_string(geometry.height) + " at " + std::to_string(geometry.x) + "," + std::to_string(geometry.y) +
           ", focus " + std::to_string(focusedWindow(display));
}

bool focusedDemoWindowIs(Display* display, int width, int height) {
    const Window window = findWindowNamed(display, "Tarnive");
    const Geometry geometry = rootGeometry(display, window);
    return window != 0 && geometry.width == width && geometry.height == height && focusedWindow(display) == window;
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

void endWithEscape(Display* seat, Program& demo) {
    ASSERT_TRUE(holdUntilExit(demo, [&](bool down) { pressKey(seat, "Escape", down); }));
    EXPECT_EQ(demo.exitStatus(), 0);
}

// Where weston put the window, once it has placed it (it moves the frame after mapping it).
Geometry settledPlacement(Display* display, Window window) {
    Geometry placed = rootGeometry(display, window);
    for (int still = 0; still < 5; sleepFor(100)) {
        const Geometry now = rootGeometry(display, window);
        still = now == placed ? still + 1 : 0;
        placed = now;
    }
    return placed;
}

}  // namespace

TEST(DemoOnWayland, OpensWhereWestonPutsItAndShowsTheFrameForThePointerOverIt) {
    WaylandSession session;
    ASSERT_TRUE(session.ready()) << "weston with Xwayland did not start:\n" << session.log();
    std::unique_ptr<Program> demo;
    const Window window = startFocusedDemo(session, &demo);
    ASSERT_NE(window, 0u) << "no focused window: " << demo->errorOutput();
    // Where weston put it, read back, not assumed.
    const Geometry placed = settledPlacement(session.xwayland(), window);
    ASSERT_TRUE(enterOverDemo(session, placed.x + 530, placed.y + 240)) << "the pointer reached Xwayland";
    // The capture tool's screen has the window at 480,180: the same pointer place relative to it.
    const std::unordered_set<std::string> frames = captureFrames(480 + 530, 180 + 240);
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(waitUntil(
        [&] {
            return bool(picturedAsOneOf(readDrawable(session.xwayland(), window, Geometry{0, 0, 960, 720}), 3, frames));
        },
        5000))
        << "the picture is steered by the pointer's place relative to the window at " << placed.x << "," << placed.y;

    // Weston places X windows itself: M asks to move it, and it stays.
    movePointer(session.seat(), placed.x + 100, placed.y + 100);
    holdKey(session.seat(), "m", 500);
    sleepFor(300);
    EXPECT_EQ(settledPlacement(session.xwayland(), window), placed) << "weston ignores the move";
    endWithEscape(session.seat(), *demo);
    EXPECT_EQ(demo->errorOutput(), "");
}

TEST(DemoOnWayland, EscapeReachesItOnlyWhileItHasTheFocus) {
    WaylandSession session;
    ASSERT_TRUE(session.ready()) << "weston with Xwayland did not start:\n" << session.log();
    std::unique_ptr<Program> demo;
    const Window window = startFocusedDemo(session, &demo);
    ASSERT_NE(window, 0u) << "no focused window: " << demo->errorOutput();
    // The pointer enters weston's window (weston's backend takes keys only then) and rests on the
    // desktop, over neither window.
    ASSERT_TRUE(enterOverDemo(session, 960, 540));
    movePointer(session.seat(), 10, 1070);

    // A native Wayland window takes the focus: Xwayland hears no keys then.
    session.startTerminal();
    ASSERT_TRUE(waitUntilSteady([&] { return focusedWindow(session.xwayland()) != window; }, 1000, 15000))
        << "weston-terminal did not take the focus";
    holdKey(session.seat(), "Escape", 1500);
    sleepFor(500);
    EXPECT_TRUE(demo->running()) << "Escape for weston-terminal does not reach the demo";

    // With weston-terminal gone, weston gives the focus back: now Escape ends the run.
    session.stopTerminal();
    ASSERT_TRUE(waitUntil([&] { return focusedWindow(session.xwayland()) == window; }, 10000));
    endWithEscape(session.seat(), *demo);
}

TEST(DemoOnWayland, F1AndF5RebuildAtTheirSizes) {
    WaylandSession session;
    ASSERT_TRUE(session.ready()) << "weston with Xwayland did not start:\n" << session.log();
    std::unique_ptr<Program> demo;
    const Window first = startFocusedDemo(session, &demo);
    ASSERT_NE(first, 0u) << "no focused window: " << demo->errorOutput();
    // The pointer rests where every size covers it.
    ASSERT_TRUE(enterOverDemo(session, 960, 540));

    // A held F key rebuilds on every pass: the window that counts is the one left after the release.
    const struct {
        const char* key;
        int width;
        int height;
    } rebuilds[] = {{"F1", 320, 240}, {"F5", 1600, 1200}};
    for (const auto& rebuild : rebuilds) {
        const auto rebuilt = [&] {
            return rootGeometry(session.xwayland(), findWindowNamed(session.xwayland(), "Tarnive")).width ==
                   rebuild.width;
        };
        EXPECT_TRUE(holdUntil([&](bool down) { pressKey(session.seat(), rebuild.key, down); }, rebuilt)) << rebuild.key;
        EXPECT_TRUE(
            waitUntil([&] { return focusedDemoWindowIs(session.xwayland(), rebuild.width, rebuild.height); }, 10000))
            << rebuild.key << ": a focused window of its size; " << focusReport(session.xwayland());
    }
    endWithEscape(session.seat(), *demo);
}

TEST(DemoOnWayland, TheXServersScreenSaverSuspensionDoesNotReachTheCompositor) {
    WaylandSession session(2);
    ASSERT_TRUE(session.ready()) << "weston with Xwayland did not start:\n" << session.log();
    std::unique_ptr<Program> demo(startDemoOn(session.xwaylandName()));
    ASSERT_NE(waitForDemoWindow(session.xwayland(), 960, 720, 20000), 0u) << demo->errorOutput();
    // Lit, then faded to black after two seconds without input, while the demo runs and refuses
    // the X screen saver.
    const auto lit = [&] { return desktopLit(session.seat()); };
    // Input (the pointer entering) wakes it.
    movePointer(session.seat(), 1900, 1060);
    ASSERT_TRUE(waitUntil(lit, 1500)) << "the desktop is shown";
    EXPECT_TRUE(waitUntil([&] { return !lit(); }, 10000)) << "weston fades the screen";
    EXPECT_TRUE(demo->running());
}
