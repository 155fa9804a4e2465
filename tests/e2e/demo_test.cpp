// Demos on a real X server: a run driven through XTest is recorded and played back by the capture
// tool, and every picture the window showed during the run must be one of the playback's frames;
// the same under a window manager that moves the F5 window; a run the capture tool recorded with a
// failure is played on X; --timedemo counts the frames the playback gives.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "tests/e2e/x_session.h"
#include "tests/e2e/demo_playback_frames.h"
#include "tests/scenario/capture_run.h"

namespace {

std::string scratch(const std::string& name) {
    return "/tmp/tarnive-e2e-demo-" + std::to_string(getpid()) + "-" + name;
}

// Waits for the window at that place, lets a few frames pass, and takes its picture.
bool shootAt(Display* display, const std::string& what, const Geometry& window, int scale, std::vector<Shot>* shots) {
    if (waitForSteadyWindowAt(display, "Tarnive", window, 5000) == 0) {
        return false;
    }
    return shootOnceDrawn(display, what, window, scale, shots);
}

std::vector<std::string> demoOption(const char* option, const std::string& path) { return {option, path}; }

}  // namespace

// A pointer path over the window, F1, M, F3, then Escape: recorded on bare Xvfb.
TEST(Demo, ARecordedRunPlaysBackFrameForFrame) {
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    const std::string demo = scratch("bare.demo");
    movePointer(display, 600, 300);
    std::unique_ptr<Program> tarnive(new Program(TARNIVE_BINARY, demoOption("--record", demo), server.name()));
    std::vector<Shot> shots;
    ASSERT_TRUE(shootAt(display, "the first window", {480, 180, 960, 720}, 3, &shots)) << tarnive->errorOutput();
    for (const auto& point : {std::pair<int, int>{900, 500}, {1200, 700}, {1010, 420}}) {
        movePointer(display, point.first, point.second);
        sleepFor(120);
        shots.push_back(shoot(display, "the pointer at " + std::to_string(point.first), {480, 180, 960, 720}, 3));
    }
    holdKey(display, "F1", 120);
    ASSERT_TRUE(shootAt(display, "after F1", {800, 420, 320, 240}, 1, &shots));
    movePointer(display, 300, 200);
    holdKey(display, "m", 120);
    ASSERT_TRUE(shootAt(display, "after M", {300, 200, 320, 240}, 1, &shots));
    holdKey(display, "F3", 120);
    ASSERT_TRUE(shootAt(display, "after F3", {480, 180, 960, 720}, 3, &shots));
    ASSERT_NO_FATAL_FAILURE(endDemoWithEscape(display, *tarnive));

    const std::string text = readFile(demo);
    EXPECT_EQ(text.rfind("tarnive-demo 1\nscreen 1920x1080\n", 0), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find(" keys F1"), std::string::npos);
    EXPECT_NE(text.find(" keys M"), std::string::npos);
    EXPECT_NE(text.find(" keys F3"), std::string::npos);
    EXPECT_NE(text.find(" keys ESC"), std::string::npos);
    EXPECT_EQ(text.find(" window "), std::string::npos) << "bare Xvfb places every window where it is asked";
    const Playback playback = playBack(demo);
    ASSERT_GT(playback.count, 0);
    for (const Shot& shot : shots) {
        EXPECT_TRUE(shownInPlayback(shot, playback, demo));
    }
    unlink(demo.c_str());
}

// Fluxbox puts the 1600x1200 window that F5 asks for at 160,-60 elsewhere (where depends on the
// windows shown, the one it replaces among them for a moment): the demo says so, and the playback
// steers the pointer from there.
TEST(Demo, AWindowTheManagerMovedPlaysBackFromWhereItWas) {
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(server.startWindowManager({"fluxbox"}));
    const std::string demo = scratch("fluxbox.demo");
    movePointer(display, 1010, 420);
    std::unique_ptr<Program> tarnive(new Program(TARNIVE_BINARY, demoOption("--record", demo), server.name()));
    std::vector<Shot> shots;
    ASSERT_TRUE(shootAt(display, "the first window", {480, 180, 960, 720}, 3, &shots)) << tarnive->errorOutput();
    holdKey(display, "F5", 120);
    // Fluxbox puts it away from the windows shown, and the one it replaces stays shown until the
    // new one has the focus: its place varies (0,-140, 320,-70, 320,-140). The one that stays.
    Geometry tall = {0, 0, 0, 0};
    Window last = 0;
    int steady = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            const Window now = findWindowNamed(display, "Tarnive");
            const Geometry place = now != 0 ? rootGeometry(display, now) : Geometry{0, 0, 0, 0};
            steady = now == last && place == tall && place.width == 1600 && place.height == 1200 ? steady + 1 : 0;
            last = now;
            tall = place;
            return steady >= 25;
        },
        8000))
        << "the F5 window: " << describe(tall);
    ASSERT_TRUE(waitForSteadyWindowAt(display, "Tarnive", tall, 5000) != 0);
    // The part above fluxbox's toolbar, the screen's last 20 rows.
    const Geometry aboveToolbar = {tall.x, tall.y, tall.width, std::min(tall.height, 1060 - tall.y)};
    ASSERT_TRUE(shootOnceDrawn(display, "after F5", aboveToolbar, 5, &shots));
    movePointer(display, 700, 300);
    sleepFor(120);
    shots.push_back(shoot(display, "the pointer at 700,300", aboveToolbar, 5));
    ASSERT_NO_FATAL_FAILURE(endDemoWithEscape(display, *tarnive));

    const std::string placed = " window " + std::to_string(tall.x) + "," + std::to_string(tall.y) + " 1600x1200\n";
    EXPECT_NE(readFile(demo).find(placed), std::string::npos) << readFile(demo).substr(0, 400);
    const Playback playback = playBack(demo);
    ASSERT_GT(playback.count, 0);
    for (const Shot& shot : shots) {
        EXPECT_TRUE(shownInPlayback(shot, playback, demo));
    }
    unlink(demo.c_str());
}

// The capture tool records a run whose pointer reading for M's move fails, so the window goes to
// 0,0; tarnive --play does the same, shows the tool's frames and ends by itself.
TEST(Demo, ARunWithAFailureRecordedByTheToolPlaysOnX) {
    const std::string demo = scratch("failure.demo");
    const std::string frames = scratch("failure.frames");
    // Pass 40 reads the pointer twice for the view, then M's move makes the 81st reading.
    const std::string command = std::string(TARNIVE_CAPTURE) + " --pointer 700,400 --key M@40 --fail GetCursorPos@81" +
                                " --passes 600 --record " + demo + " --frames " + frames;
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_NE(readFile(demo).find("fail GetCursorPos@81\n"), std::string::npos);
    std::unordered_set<std::string> played;
    const std::string bytes = readFile(frames);
    for (size_t at = 0; at + 230400 <= bytes.size(); at += 230400) {
        played.insert(bytes.substr(at, 230400));
    }
    unlink(frames.c_str());
    ASSERT_EQ(bytes.size(), 600u * 230400);

    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    movePointer(display, 100, 900);  // the watcher's pointer: the demo's is at 700,400
    std::unique_ptr<Program> tarnive(new Program(TARNIVE_BINARY, demoOption("--play", demo), server.name()));
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", {0, 0, 960, 720}, 10000)) << tarnive->errorOutput();
    int shown = 0;
    while (tarnive->running() && shown < 5) {
        const std::vector<unsigned char> picture = readScreen(display, {0, 0, 960, 720});
        if (tarnive->running()) {
            EXPECT_TRUE(picturedAsOneOf(picture, 3, played));
            ++shown;
        }
        sleepFor(50);
    }
    ASSERT_TRUE(tarnive->waitForExit(30000));
    EXPECT_EQ(tarnive->exitStatus(), 0) << tarnive->errorOutput();
    unlink(demo.c_str());
}

// --timedemo shows as many frames as the capture tool's playback transfers, and says so in its line.
TEST(Demo, TimedemoCountsThePlaybacksFrames) {
    const std::string demo = scratch("timed.demo");
    const std::string command = std::string(TARNIVE_CAPTURE) + " --pointer 1010,420 --key F1@30-32 --key F5@90" +
                                " --key M@120 --passes 200 --record " + demo;
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Playback playback = playBack(demo);
    ASSERT_EQ(playback.count, 200);
    XServer server;
    ASSERT_NE(server.display(), nullptr);
    const std::string out = scratch("timed.out");
    const std::string run = "DISPLAY=" + server.name() + " " + TARNIVE_BINARY + " --timedemo " + demo + " >" + out;
    ASSERT_EQ(std::system(run.c_str()), 0);
    const std::string line = readFile(out);
    int frames = 0;
    double seconds = 0.0;
    double rate = 0.0;
    double median = 0.0;
    double high = 0.0;
    double longest = 0.0;
    int used = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "timedemo: %d frames in %lf s: %lf fps (frame ms p50 %lf, p99 %lf, max %lf)%n",
                          &frames, &seconds, &rate, &median, &high, &longest, &used),
              6)
        << line;
    EXPECT_EQ(line.substr(static_cast<size_t>(used)), "\n") << line;
    EXPECT_EQ(frames, playback.count);
    EXPECT_GT(seconds, 0.0);
    EXPECT_GT(rate, 0.0);
    EXPECT_TRUE(median <= high && high <= longest) << line;
    unlink(out.c_str());
    unlink(demo.c_str());
}

// A damaged file, and one whose failures X cannot make happen (its GL is the system's), are refused
// before the display is opened.
TEST(Demo, ADamagedFileIsRefusedBeforeAnythingRuns) {
    struct Case {
        const char* text;
        const char* said;  // after "tarnive: "
    };
    const Case cases[] = {
        {"tarnive-demo 1\nscreen 1920x1080\npass 1-9 pointer 5,5\n",
         "cannot read demo DEMO: line 4: no end line: the file is cut short\n"},
        {"tarnive-demo 1\nscreen 1920x1080\npass 1-9 pointer 5,5\nfail gl@3\nend 9\n",
         "cannot play demo DEMO: the x11 backend cannot make gl fail (tarnive-capture --play plays it)\n"},
    };
    const std::string demo = scratch("damaged.demo");
    const std::string err = scratch("damaged.err");
    for (const Case& entry : cases) {
        std::ofstream(demo) << entry.text;
        const std::string run = "DISPLAY=:0.99 " + std::string(TARNIVE_BINARY) + " --play " + demo + " 2>" + err;
        const int status = std::system(run.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << entry.text;
        std::string said = entry.said;
        said.replace(said.find("DEMO"), 4, demo);
        EXPECT_EQ(readFile(err), "tarnive: " + said);
    }
    unlink(err.c_str());
    unlink(demo.c_str());
}

// A playback of a million passes recorded on a 1600x900 screen: the window is centred on that
// screen, and Escape, held by the person watching, ends the playback at once.
TEST(Demo, EscapeHeldByTheWatcherEndsAPlaybackEarly) {
    const std::string demo = scratch("long.demo");
    std::ofstream(demo) << "tarnive-demo 1\nscreen 1600x900\npass 1-999999 pointer 1010,420\n"
                           "pass 1000000 pointer 1010,420 keys ESC\nend 1000000\n";
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    std::unique_ptr<Program> tarnive(new Program(TARNIVE_BINARY, demoOption("--play", demo), server.name()));
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", {320, 90, 960, 720}, 10000)) << tarnive->errorOutput();
    sleepFor(200);
    EXPECT_TRUE(tarnive->running());
    holdKey(display, "Escape", 300);
    ASSERT_TRUE(tarnive->waitForExit(5000));
    EXPECT_EQ(tarnive->exitStatus(), 0) << tarnive->errorOutput();
    unlink(demo.c_str());
}

// The display lost in the middle of a recording: the demo of the passes so far is written, and
// the capture tool plays it.
TEST(Demo, ARecordingKeepsItsPassesWhenTheDisplayIsLost) {
    const std::string demo = scratch("lost.demo");
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    movePointer(display, 700, 400);
    std::unique_ptr<Program> tarnive(new Program(TARNIVE_BINARY, demoOption("--record", demo), server.name()));
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", {480, 180, 960, 720}, 10000)) << tarnive->errorOutput();
    holdKey(display, "F1", 100);
    sleepFor(200);
    server.kill();
    ASSERT_TRUE(tarnive->waitForExit(10000));
    EXPECT_EQ(tarnive->exitStatus(), 1);
    const std::string text = readFile(demo);
    EXPECT_EQ(text.rfind("tarnive-demo 1\nscreen 1920x1080\npass 1", 0), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find(" keys F1"), std::string::npos);
    EXPECT_EQ(text.find(" keys ESC"), std::string::npos) << "nobody ended the run";
    EXPECT_GT(playBack(demo).count, 0);
    unlink(demo.c_str());
}

// Ctrl-C, a closed terminal or kill in the middle of a recording, while the demo runs and while
// its error box waits: the run ends as the signal says, with the demo so far written whole and
// nothing left beside it.
TEST(Demo, ARecordingEndedByASignalKeepsItsPasses) {
    const struct {
        const char* what;
        int signalNumber;
        bool errorBox;
    } cases[] = {
        {"Ctrl-C", SIGINT, false},
        {"a closed terminal", SIGHUP, false},
        {"kill", SIGTERM, false},
        {"kill while the error box waits", SIGTERM, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        const std::string demo = scratch("signalled.demo");
        XServer server(each.errorBox ? std::vector<std::string>{"-extension", "GLX"} : std::vector<std::string>{});
        Display* display = server.display();
        ASSERT_NE(display, nullptr);
        movePointer(display, 700, 400);
        std::unique_ptr<Program> tarnive(new Program(TARNIVE_BINARY, demoOption("--record", demo), server.name()));
        if (each.errorBox) {
            ASSERT_TRUE(waitUntil([&] { return findWindowNamed(display, "ERROR") != 0; }, 10000))
                << tarnive->errorOutput();
        } else {
            ASSERT_TRUE(waitForWindowAt(display, "Tarnive", {480, 180, 960, 720}, 10000)) << tarnive->errorOutput();
        }
        sleepFor(200);
        ASSERT_EQ(kill(tarnive->pid(), each.signalNumber), 0);
        ASSERT_TRUE(tarnive->waitForExit(10000));
        EXPECT_EQ(tarnive->exitStatus(), 128 + each.signalNumber) << tarnive->errorOutput();
        const std::string text = readFile(demo);
        EXPECT_EQ(text.rfind("tarnive-demo 1\nscreen 1920x1080\npass 1", 0), 0u) << text.substr(0, 200);
        EXPECT_EQ(text.find(" keys ESC"), std::string::npos) << "nobody ended the run";
        EXPECT_EQ(text.find("fail ") != std::string::npos, each.errorBox) << text.substr(0, 400);
        // The box stands where no window could be made: that run shows no frame.
        EXPECT_GE(playBack(demo).count, each.errorBox ? 0 : 1);
        unlink(demo.c_str());
        const std::string name = demo.substr(demo.rfind('/') + 1) + ".";
        for (const auto& entry : std::filesystem::directory_iterator("/tmp")) {
            EXPECT_NE(entry.path().filename().string().rfind(name, 0), 0u) << "left behind: " << entry.path();
        }
    }
}

// A signal while the demo is being written at the end of the run (here into a pipe nobody reads
// yet) still ends the process as the signal says, not with the run's own status.
TEST(Demo, ASignalDuringTheLastWriteEndsTheProcessAsItSays) {
    const std::string pipe = scratch("unread.demo");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    std::unique_ptr<Program> tarnive(new Program(TARNIVE_BINARY, demoOption("--record", pipe), server.name()));
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", {480, 180, 960, 720}, 10000)) << tarnive->errorOutput();
    holdKey(display, "Escape", 200);
    // The run is over and the write waits for a reader.
    ASSERT_TRUE(waitUntil([&] { return findWindowNamed(display, "Tarnive") == 0; }, 5000));
    sleepFor(200);
    ASSERT_TRUE(tarnive->running()) << tarnive->errorOutput();
    ASSERT_EQ(kill(tarnive->pid(), SIGTERM), 0);
    ASSERT_TRUE(tarnive->waitForExit(10000));
    EXPECT_EQ(tarnive->exitStatus(), 128 + SIGTERM) << tarnive->errorOutput();
    unlink(pipe.c_str());
}

// Without GLX no pixel format is found: the error boxes of that run, recorded on X, come again
// from the capture tool's playback, which makes the recorded calls fail.
TEST(Demo, ARunWithErrorBoxesPlaysBackWithTheSameBoxes) {
    XServer server({"-extension", "GLX"});
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    const std::string demo = scratch("boxes.demo");
    std::unique_ptr<Program> tarnive(new Program(TARNIVE_BINARY, demoOption("--record", demo), server.name()));
    ASSERT_TRUE(waitUntil([&] { return findWindowNamed(display, "ERROR") != 0; }, 10000)) << tarnive->errorOutput();
    holdKey(display, "Return", 200);
    ASSERT_TRUE(waitUntil([&] { return findWindowNamed(display, "ERROR") == 0; }, 5000));
    holdKey(display, "Escape", 300);
    ASSERT_TRUE(waitUntil([&] { return findWindowNamed(display, "SHUTDOWN ERROR") != 0; }, 5000));
    holdKey(display, "space", 200);
    ASSERT_TRUE(tarnive->waitForExit(10000));
    EXPECT_EQ(tarnive->exitStatus(), 0);
    const std::string boxes = tarnive->errorOutput();
    EXPECT_EQ(boxes, "ERROR: Can't Find A Suitable PixelFormat.\nSHUTDOWN ERROR: Could Not Unregister Class.\n");
    EXPECT_NE(readFile(demo).find("fail ChoosePixelFormat@1\n"), std::string::npos) << readFile(demo);

    const std::string out = scratch("boxes.out");
    const std::string command = std::string(TARNIVE_CAPTURE) + " --play " + demo + " >" + out;
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readFile(out), boxes);
    unlink(out.c_str());
    unlink(demo.c_str());
}
