// The frame loop as a whole: start-up and exit order, the order of a pass, the message pump and
// the exit test, run on the simulated desktop.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/frame_loop.h"
#include "platform/sim/sim_control.h"
#include "platform/window.h"
#include "tests/scenario/harness.h"

namespace {

// The platform operation named in a trace line "[pass P] Name(...", or "" for other lines.
std::string operationOf(const std::string& line) {
    // Lines without a pass number give "", which operationsOfPass uses to leave them out.
    if (line.compare(0, 6, "[pass ") != 0) {
        return "";
    }
    // The name starts right after "] ". Two further spaces there mark a delivered message instead
    // of a platform call.
    const size_t start = line.find("] ") + 2;
    if (line.compare(start, 2, "  ") == 0) {
        return "";  // a message delivered to the window procedure
    }
    // The name ends at its bracket, a space or a colon, so "PeekMessageA -> none" gives
    // "PeekMessageA".
    const size_t end = line.find_first_of("( :", start);
    return line.substr(start, end - start);
}

std::vector<std::string> operationsOfPass(const ChildRun& run, int pass) {
    std::vector<std::string> operations;
    // The closing bracket belongs to the prefix, so that pass 1 does not also match the lines of
    // pass 11.
    const std::string prefix = "[pass " + std::to_string(pass) + "] ";
    for (const std::string& line : run.lines) {
        if (line.compare(0, prefix.size(), prefix) == 0 && !operationOf(line).empty()) {
            operations.push_back(operationOf(line));
        }
    }
    return operations;
}

TEST(FrameLoop, RunsEveryStepOfAPassInOrder) {
    // Three passes are run and the middle one is compared, which keeps start-up and exit calls out
    // of the list.
    const ChildRun run = runProgram(3, nullptr, nullptr, true);
    ASSERT_EQ(run.status, 0);
    const std::vector<std::string> expected = {
        "GetCursorPos", "GetWindowRect", "GetCursorPos", "GetWindowRect",  // readPointer, column first
        "glClear",                                                        // clearFrame
        "PeekMessageA",                                                   // the pump: the queue is empty
        "GetAsyncKeyState", "GetAsyncKeyState", "GetAsyncKeyState",       // buttons, then Escape
        "glPixelZoom", "glDrawPixels", "SwapBuffers",                     // presentFrame
        "GetAsyncKeyState", "GetAsyncKeyState", "GetAsyncKeyState", "GetAsyncKeyState",
        "GetAsyncKeyState", "GetAsyncKeyState",  // F1-F5, then M
    };
    EXPECT_EQ(operationsOfPass(run, 2), expected);
    EXPECT_EQ(run.value("swaps"), "3");
}

TEST(FrameLoop, StartsUpAndExitsInOrder) {
    const ChildRun run = runProgram(1, nullptr, nullptr, true);
    ASSERT_EQ(run.status, 0);
    const int metricsAt = run.firstIndex("GetSystemMetrics(1)");
    const int registerAt = run.firstIndex("RegisterClassA(");
    const int showAt = run.firstIndex("ShowWindow(");
    const int hideCursorAt = run.firstIndex("ShowCursor(0)");
    const int firstPointerAt = run.firstIndex("GetCursorPos");
    // Each later index must exceed the one before it, so once this one is known to be found, the
    // rest of the chain is too.
    ASSERT_GE(metricsAt, 0);
    EXPECT_LT(run.firstIndex("GetSystemMetrics(0)"), metricsAt);
    EXPECT_LT(metricsAt, registerAt);
    EXPECT_LT(registerAt, showAt);
    EXPECT_LT(showAt, hideCursorAt);
    EXPECT_LT(hideCursorAt, firstPointerAt);
    EXPECT_EQ(run.count("ShowCursor("), 1);
    // Exit: the window is taken down after the last swap, and nothing is left.
    EXPECT_GT(run.firstIndex("DestroyWindow("), run.firstIndex("SwapBuffers("));
    EXPECT_EQ(run.value("liveWindows"), "0");
    EXPECT_EQ(run.value("liveContexts"), "0");
    EXPECT_EQ(run.value("heldDeviceContexts"), "0");
    EXPECT_EQ(run.value("registeredClasses"), "0");
    // The display count starts at 0 and the single ShowCursor(0) takes it to -1. Exit does not
    // show the cursor again, as the count of one call above also demands.
    EXPECT_EQ(run.value("cursorCount"), "-1");
}

TEST(FrameLoop, ExitKeysEndTheRunAfterPresentingThePassThatSawThem) {
    struct Case {
        int virtualKey;
        int pass;
    };
    // The pass is both when the key goes down and how many swaps are expected: Escape held from
    // pass 2 must give 2. The pass limit of INT_MAX - 1 is far out of reach, so only the held key
    // can end the run.
    for (const Case& exitKey : {Case{VK_LBUTTON, 1}, Case{VK_RBUTTON, 1}, Case{VK_LBUTTON, 4}, Case{VK_ESCAPE, 2}}) {
        const ChildRun run = runProgram(INT_MAX - 1, [&] { sim::holdKey(exitKey.virtualKey, exitKey.pass, INT_MAX); });
        EXPECT_EQ(run.status, 0) << exitKey.virtualKey;
        // The pass that sees the key still presents its frame; a button held from the start
        // gives exactly one presented frame.
        EXPECT_EQ(run.value("swaps"), std::to_string(exitKey.pass)) << exitKey.virtualKey;
    }
}

TEST(FrameLoop, ThePassThatSeesEscapeStillActsOnTheWindowKeys) {
    // The keys are down in pass 2 alone, which is also the last pass. Window keys are read after
    // the frame is presented, so their effects must appear in the trace behind the final swap.
    const ChildRun run = runProgram(
        2,
        [] {
            sim::holdKey(VK_F1, 2, 2);
            sim::holdKey('M', 2, 2);
            sim::setPointer(100, 50, 2);
        },
        nullptr, true);
    ASSERT_EQ(run.status, 0);
    const int lastSwap = run.firstIndex("[pass 2] SwapBuffers");
    // The place 800, 420 is the one that centres 320x240 on a 1920x1080 screen: (1920 - 320) / 2
    // and (1080 - 240) / 2.
    const int rebuild = run.firstIndex("CreateWindowExA(0x40100, \"OpenGL\", \"Tarnive\", 0x86000000, 800, 420, 320x240)");
    // F1 is handled before M, so the move must name window 2, the one just rebuilt, and take it to
    // the pointer at 100, 50.
    const int move = run.firstIndex("MoveWindow(window 2, 100, 50, 320x240, 1)");
    ASSERT_GE(lastSwap, 0);
    EXPECT_GT(rebuild, lastSwap);
    EXPECT_GT(move, rebuild);
    EXPECT_EQ(run.value("swaps"), "2");
}

TEST(FrameLoop, AQuitMessageIsDispatchedAndEndsNothing) {
    // PeekMessageA hands over WM_QUIT (0x0012) like any other message, whereas GetMessage would
    // report it by returning 0. The loop dispatches it and still makes all 4 swaps.
    const ChildRun run = runProgram(4, [] { sim::postAtPass(1, false, WM_QUIT, 0, 0); }, nullptr, true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.count("[pass 1] PeekMessageA -> message 0x0012"), 1);
    EXPECT_EQ(run.count("[pass 1] DispatchMessageA(0x0012"), 1);
    EXPECT_EQ(run.value("swaps"), "4");
}

TEST(FrameLoop, TenQueuedMessagesTakeTenPasses) {
    // The pump takes at most one message a pass. All ten are queued at pass 1, so pass 3 must
    // dispatch the third, WM_USER + 2 or 0x0402, and pass 11 is the first to find the queue empty.
    const ChildRun run = runProgram(
        12,
        [] {
            for (int index = 0; index < 10; ++index) {
                sim::postAtPass(1, true, WM_USER + index, 0, 0);
            }
        },
        nullptr, true);
    ASSERT_EQ(run.status, 0);
    for (int pass = 1; pass <= 10; ++pass) {
        const std::string prefix = "[pass " + std::to_string(pass) + "] ";
        char message[16];
        std::snprintf(message, sizeof message, "0x%04x", WM_USER + pass - 1);
        EXPECT_EQ(run.count(prefix + "DispatchMessageA(" + message), 1) << pass;
        // A waiting message does not hold up drawing: each of these passes still presents exactly
        // one frame.
        EXPECT_EQ(run.count(prefix + "SwapBuffers("), 1) << pass;
    }
    EXPECT_EQ(run.count("[pass 11] PeekMessageA -> none"), 1);
}

TEST(FrameLoop, ACloseRequestLeavesTheWindowOpenAndOnlyQueuesAQuit) {
    // The close is dispatched in pass 1 and answered with PostQuitMessage. By then that pass has
    // already taken its one message, so the quit comes out of the queue in pass 2. The window must
    // still be there after the third swap.
    const ChildRun run = runProgram(
        3, [] { sim::postAtPass(1, true, WM_CLOSE, 0, 0); },
        [](FILE* out, int swaps) { std::fprintf(out, "windowsAfterSwap%d=%d\n", swaps, sim::liveWindows()); }, true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.count("[pass 1] PostQuitMessage(0)"), 1);
    EXPECT_EQ(run.count("[pass 2] PeekMessageA -> message 0x0012"), 1);
    EXPECT_EQ(run.value("windowsAfterSwap3"), "1");
    EXPECT_EQ(run.value("swaps"), "3");
}

TEST(FrameLoop, AFailedOpeningLeavesTheRunGoingWithoutAWindowUntilEscape) {
    // Only the first CreateWindowExA fails. The error must be printed once, and the passes go on
    // counting swaps with no window in existence.
    const ChildRun run = runProgram(
        5, [] { sim::failCall("CreateWindowExA", 1); },
        [](FILE* out, int swaps) { std::fprintf(out, "windowsAfterSwap%d=%d\n", swaps, sim::liveWindows()); });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.count("ERROR: Window Creation Error."), 1);
    EXPECT_EQ(run.value("windowsAfterSwap4"), "0");
    EXPECT_EQ(run.value("swaps"), "5");
}

TEST(FrameLoop, NothingIsAllocatedInAPass) {
    // Passes that move the window and take messages too; only a rebuild creates objects anew.
    const ChildRun run = runProgram(
        40,
        [] {
            sim::holdKey('M', 10, 12);
            sim::setPointer(300, 200, 10);
            sim::postAtPass(5, true, WM_USER, 0, 0);
            // The total is written after every swap, so equal values at swaps 1 and 40 mean that
            // nothing was allocated in between, including the passes with the move and the two
            // messages.
            sim::postAtPass(6, true, WM_CLOSE, 0, 0);
        },
        [](FILE* out, int swaps) { std::fprintf(out, "allocations%d=%ld\n", swaps, allocationsSoFar()); });
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.value("allocations1"), run.value("allocations40"));
    // Two absent values would also compare equal, so one of them must be shown to exist.
    EXPECT_FALSE(run.value("allocations1").empty());
}

TEST(FrameLoop, TwoRunsShowTheSameFrames) {
    // Hashes what the last transfer sent after each swap. Multiplying after each XOR makes the
    // order of the bytes count as well as their values, and the unsigned product may wrap freely.
    auto frameHashes = [] {
        return runProgram(3, nullptr, [](FILE* out, int swaps) {
            int size = 0;
            const unsigned char* bytes = sim::lastTransfer(&size);
            unsigned long long hash = 1469598103934665603ull;
            for (int index = 0; index < size; ++index) {
                hash = (hash ^ bytes[index]) * 1099511628211ull;
            }
            std::fprintf(out, "frame%d=%d:%llx\n", swaps, size, hash);
        });
    };
    const ChildRun first = frameHashes();
    const ChildRun second = frameHashes();
    EXPECT_EQ(first.values("frame3"), second.values("frame3"));
    // The size is printed before the hash, so this also proves that a full frame of 320 x 240 x 3
    // bytes was sent, not an empty one that would match itself.
    EXPECT_EQ(first.value("frame1").substr(0, 7), "230400:");
}

}  // namespace
