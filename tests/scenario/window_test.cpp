// Opening and closing the window: every failure's message box, what is left behind, placement,
// and the pixel-format request.
#include <gtest/gtest.h>

#include <string>

#include "app/frame_loop.h"
#include "platform/sim/sim_control.h"
#include "platform/window.h"
#include "tests/scenario/harness.h"

namespace {

// Prints two lines at each swap it is called for. In the second, the values left of the bar are
// the program's own handles as 0 or 1, and those right of it are the simulator's counts, so a
// handle that was cleared without its object being released still shows up.
void reportHandles(FILE* out, int swaps) {
    std::fprintf(out, "boxesAfterSwap%d=%d\n", swaps, sim::messageBoxCount());
    std::fprintf(out, "afterSwap%d=%d %d %d|%d %d %d %d\n", swaps, windowHandle != nullptr, deviceContext != nullptr,
                 renderingContext != nullptr, sim::liveWindows(), sim::heldDeviceContexts(), sim::liveContexts(),
                 sim::registeredClasses());
}

// One call made to fail. nthCall counts from 1, and text is the message without its caption, which
// the test puts in front.
struct OpenFailure {
    const char* operation;
    int nthCall;
    const char* text;
};

TEST(WindowOpening, EveryFailureIsReportedAndLeavesNothingBehind) {
    const OpenFailure failures[] = {
        {"RegisterClassA", 1, "Failed To Register The Window Class."},
        {"CreateWindowExA", 1, "Window Creation Error."},
        {"GetDC", 1, "Can't Create A GL Device Context."},
        {"ChoosePixelFormat", 1, "Can't Find A Suitable PixelFormat."},
        {"SetPixelFormat", 1, "Can't Set The PixelFormat."},
        {"wglCreateContext", 1, "Can't Create A GL Rendering Context."},
        {"wglMakeCurrent", 1, "Can't Activate The GL Rendering Context."},
    };
    for (const OpenFailure& failure : failures) {
        // Each entry gets a run of its own, so the boxes and counts of one failure cannot mix with
        // those of the next.
        const ChildRun run = runProgram(3, [&] { sim::failCall(failure.operation, failure.nthCall); }, reportHandles);
        EXPECT_EQ(run.status, 0) << failure.operation;
        // Exactly one box while opening (a class never registered also fails to unregister at exit).
        EXPECT_EQ(run.value("boxesAfterSwap1"), "1") << failure.operation;
        // The box must be the very first line of output, with its caption and text joined by a
        // colon and a space.
        EXPECT_EQ(run.lines[0], std::string("ERROR: ") + failure.text) << failure.operation;
        // By the first frame nothing is held or left alive, and the run goes on to its Escape.
        EXPECT_EQ(run.value("afterSwap1"), "0 0 0|0 0 0 0") << failure.operation;
        EXPECT_EQ(run.value("swaps"), "3") << failure.operation;
    }
}

// One child produces both kinds of box. The failed GetDC gives the opening's box, and the clean-up
// of that opening unregisters the class without a box of its own, so the explicit close that
// follows has no class left and gives the closing's box.
TEST(WindowOpening, BoxesOfTheOpeningWarnAndThoseOfTheClosingInform) {
    const ChildRun run = runInChild([](FILE* out) {
        sim::setMessageBoxOutput(nullptr);
        sim::failCall("GetDC", 1);
        // The screen size is set by hand because this child calls openScaledWindow directly
        // instead of running the whole program.
        screenWidth = 1920;
        screenHeight = 1080;
        openScaledWindow(3);
        closeGlWindow();  // the class is gone already: the unregister fails
        for (int index = 0; index < sim::messageBoxCount(); ++index) {
            std::fprintf(out, "box=%s|%s|0x%x\n", sim::messageBoxCaption(index), sim::messageBoxText(index),
                         sim::messageBoxType(index));
        }
        return 0;
    });
    // The last field is the MessageBox type: 0x30 is MB_ICONWARNING and 0x40 is
    // MB_ICONINFORMATION, both with the plain OK button, which adds 0.
    const std::vector<std::string> expected = {"ERROR|Can't Create A GL Device Context.|0x30",
                                               "SHUTDOWN ERROR|Could Not Unregister Class.|0x40"};
    EXPECT_EQ(run.values("box"), expected);
}

// boxes holds the first messages expected, in order. Messages that come after them are not
// compared.
struct CloseFailure {
    const char* operation;
    int nthCall;
    std::vector<std::string> boxes;
};

TEST(WindowClosing, EveryFailureIsReportedAndTheRunGoesOn) {
    // The first rebuild (F3 in pass 1) closes the window: the k-th call counts from start-up.
    const CloseFailure failures[] = {
        {"wglMakeCurrent", 2, {"SHUTDOWN ERROR: Release Of DC And RC Failed."}},
        {"wglDeleteContext", 1, {"SHUTDOWN ERROR: Release Rendering Context Failed."}},
        {"ReleaseDC", 1, {"SHUTDOWN ERROR: Release Device Context Failed."}},
        // A window that could not be destroyed keeps its class registered, so the reopening fails.
        {"DestroyWindow",
         1,
         {"SHUTDOWN ERROR: Could Not Release hWnd.", "SHUTDOWN ERROR: Could Not Unregister Class.",
          "ERROR: Failed To Register The Window Class."}},
        // A class still registered makes the next opening fail to register it.
        {"UnregisterClassA",
         1,
         {"SHUTDOWN ERROR: Could Not Unregister Class.", "ERROR: Failed To Register The Window Class."}},
    };
    for (const CloseFailure& failure : failures) {
        const ChildRun run = runProgram(
            3,
            [&] {
                // wglMakeCurrent has to fail at its second call because the first activates the
                // context during the opening. The other operations are first reached when the
                // window closes, so their first call is the one to fail.
                sim::failCall(failure.operation, failure.nthCall);
                sim::holdKey(VK_F3, 1, 1);
            },
            [](FILE* out, int swaps) {
                if (swaps == 1) {
                    sim::setMessageBoxOutput(out);
                }
                std::fprintf(out, "handlesAfterSwap%d=%d %d %d\n", swaps, windowHandle != nullptr,
                             deviceContext != nullptr, renderingContext != nullptr);
            });
        EXPECT_EQ(run.status, 0) << failure.operation;
        std::vector<std::string> boxes;
        for (const std::string& line : run.lines) {
            // This matches both captions, since SHUTDOWN ERROR ends in the same word, and passes
            // over the handle lines.
            if (line.find("ERROR: ") != std::string::npos) {
                boxes.push_back(line);
            }
        }
        // Cuts off later boxes, such as those of the exit, before comparing. Taking the smaller
        // size matters: if three boxes are expected and two came, the list stays at two and the
        // comparison fails, instead of being padded with an empty string.
        boxes.resize(std::min(boxes.size(), failure.boxes.size()));
        EXPECT_EQ(boxes, failure.boxes) << failure.operation;
        EXPECT_EQ(run.value("swaps"), "3") << failure.operation;
    }
}

// The child closes without ever opening, so the window, device context and rendering context are
// all null and their release calls must be skipped. The class has no such handle to test, so its
// unregistering is attempted regardless.
TEST(WindowClosing, ClosingWithNothingHeldOnlyUnregistersTheClass) {
    const ChildRun run = runInChild([](FILE* out) {
        sim::setMessageBoxOutput(out);
        sim::setTrace(out);
        closeGlWindow();
        return 0;
    });
    EXPECT_EQ(run.count("wglMakeCurrent"), 0);
    EXPECT_EQ(run.count("ReleaseDC"), 0);
    EXPECT_EQ(run.count("DestroyWindow"), 0);
    // A result of 0 is how UnregisterClassA reports failure, here because no class was registered,
    // and that failure produces the one box checked next.
    EXPECT_EQ(run.count("UnregisterClassA(\"OpenGL\") -> 0"), 1);
    EXPECT_EQ(run.count("SHUTDOWN ERROR: Could Not Unregister Class."), 1);
}

TEST(WindowOpening, PlacesTheWindowCentredOnTheScreenOfStartUp) {
    struct Placement {
        int screenWidth;
        int screenHeight;
        int scale;
        const char* rect;
    };
    const Placement placements[] = {
        {1920, 1080, 3, "480,180,1440,900"}, {1920, 1080, 1, "800,420,1120,660"},
        {1920, 1080, 5, "160,-60,1760,1140"}, {1366, 768, 1, "523,264,843,504"},
    };
    // The window measures 320 by 240 times the scale, and half of what remains of the screen goes
    // on each side. For 1920x1080 at scale 3 that is 960x720, so left is (1920 - 960) / 2 = 480
    // and top is (1080 - 720) / 2 = 180. At scale 5 the height of 1200 exceeds the screen, so top
    // becomes -60 and the window overhangs equally above and below.
    for (const Placement& placement : placements) {
        const ChildRun run = runInChild([&](FILE* out) {
            sim::setScreen(placement.screenWidth, placement.screenHeight);
            // The globals are filled from the simulated screen, and this must come after setScreen
            // and before the opening.
            screenWidth = GetSystemMetrics(SM_CXSCREEN);
            screenHeight = GetSystemMetrics(SM_CYSCREEN);
            openScaledWindow(placement.scale);
            RECT rect = {0, 0, 0, 0};
            GetWindowRect(windowHandle, &rect);
            std::fprintf(out, "rect=%d,%d,%d,%d\nscale=%d\n", rect.left, rect.top, rect.right, rect.bottom, DisplayScale);
            return 0;
        });
        EXPECT_EQ(run.value("rect"), placement.rect) << placement.screenWidth << " scale " << placement.scale;
        EXPECT_EQ(run.value("scale"), std::to_string(placement.scale));
    }
}

// The second opening passes 32 as its last argument, yet its request must still say colour 16: the
// depth of the first opening survives the close in between.
TEST(WindowOpening, ThePixelFormatAskedForKeepsTheColourDepthOfTheFirstOpening) {
    const ChildRun run = runInChild([](FILE* out) {
        sim::setTrace(out);
        openGlWindow("Tarnive", 320, 240, 0, 0, 16);
        closeGlWindow();
        openGlWindow("Tarnive", 320, 240, 0, 0, 32);
        closeGlWindow();
        return 0;
    });
    // The first argument is the device context, which differs between the two openings. Flags 0x25
    // combine PFD_DOUBLEBUFFER (1), PFD_DRAW_TO_WINDOW (4) and PFD_SUPPORT_OPENGL (0x20).
    EXPECT_EQ(run.count("ChoosePixelFormat(0x100001, flags 0x25, colour 16, depth 16) -> 1"), 1);
    EXPECT_EQ(run.count("ChoosePixelFormat(0x100002, flags 0x25, colour 16, depth 16) -> 1"), 1);
}

TEST(WindowOpening, SetsTheViewAgainOnceTheContextIsCurrent) {
    const ChildRun run = runInChild([](FILE* out) {
        sim::setTrace(out);
        openGlWindow("Tarnive", 640, 480, 10, 20, 16);
        const sim::GlState* state = sim::glState();
        // Seventeen digits show the exact values handed over: the expected aspect is 640 / 480
        // rounded to float and then widened to double, and the near distance is 0.1 rounded the
        // same way.
        std::fprintf(out, "view=%d %d %d %d|%.17g %.17g|%d\n", state->viewport[0], state->viewport[1],
                     state->viewport[2], state->viewport[3], state->perspective[1], state->perspective[2],
                     state->perspectiveCalls);
        return 0;
    });
    // The size message during creation came before the context: only the later call took effect.
    EXPECT_EQ(run.value("view"), "0 0 640 480|1.3333333730697632 0.10000000149011612|1");
    // Proves the order: the first perspective call is traced before wglMakeCurrent, so it had no
    // context to act on and is missing from the count of 1 above.
    EXPECT_LT(run.firstIndex("gluPerspective: no current context"), run.firstIndex("wglMakeCurrent("));
}

}  // namespace
