// The pointer mapped to buffer coordinates, and the window keys F1-F5 and M.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/pointer.h"
#include "raster/frame_buffer.h"
#include "platform/sim/sim_control.h"
#include "platform/window.h"
#include "tests/scenario/harness.h"

namespace {

struct Mapping {
    int x;
    int y;
    std::string expected;  // "pointerColumn pointerRow"
};

// Opens the window at `scale` on a 1920x1080 screen and maps each pointer position in turn.
ChildRun mapPointers(int scale, const std::vector<Mapping>& mappings, bool withWindow = true) {
    return runInChild([&](FILE* out) {
        screenWidth = 1920;
        screenHeight = 1080;
        if (withWindow) {
            openScaledWindow(scale);
        }
        for (size_t index = 0; index < mappings.size(); ++index) {
            sim::setPointer(mappings[index].x, mappings[index].y, 1);
            readPointer();
            std::fprintf(out, "mapped%zu=%d %d\n", index, pointerColumn, pointerRow);
        }
        return 0;
    });
}

void expectMappings(const ChildRun& run, const std::vector<Mapping>& mappings) {
    for (size_t index = 0; index < mappings.size(); ++index) {
        EXPECT_EQ(run.value("mapped" + std::to_string(index)), mappings[index].expected)
            << "pointer at " << mappings[index].x << "," << mappings[index].y;
    }
}

TEST(PointerMapping, FollowsTheWindowAtScaleThree) {
    const std::vector<Mapping> mappings = {
        {960, 540, "160 120"},  {480, 180, "0 0"},          {1439, 899, "319 240"}, {1440, 900, "320 240"},
        {1540, 540, "353 120"}, {960, 100, "160 -26"},      {479, 540, "1431655808 120"},
        {960, 901, "160 -1431655568"},
    };
    expectMappings(mapPointers(3, mappings), mappings);
}

TEST(PointerMapping, ClampsQuotientsThatHaveNoIntValue) {
    // At scale 1 a pointer left of or below the window gives a quotient of 2^32 and more.
    const std::string farRow = std::to_string(240 - INT32_MAX);
    const std::vector<Mapping> mappings = {
        {799, 540, "2147483647 120"},
        {960, 661, "160 " + farRow},
        {-2000000000, 2000000000, "2147483647 " + farRow},
    };
    expectMappings(mapPointers(1, mappings), mappings);
}

TEST(PointerMapping, WithoutAWindowGivesDefinedValues) {
    // The rectangle cannot be read: the offsets are divided by 0 and clamped.
    const std::string farRow = std::to_string(240 - INT32_MAX);
    const std::vector<Mapping> mappings = {{960, 540, "2147483647 " + farRow}, {0, 0, "0 240"}};
    expectMappings(mapPointers(3, mappings, false), mappings);
}

TEST(PointerMapping, RectanglesOfAnyExtentSaturateFromExactly2To31WithoutOverflow) {
    // A rectangle whose right edge lies left of its left edge, or its bottom above its top, divides
    // by a negative extent: the quotient falls below -2^31 and takes the lowest value, for which
    // readPointer's 240 - row is still INT32_MAX. A quotient that rounds to exactly 2^31 (in
    // single precision, 2^31 + 32 and 2^31 + 112 do) has no int value and takes INT32_MAX; the
    // float just below it, 2^31 - 128, is taken as it is.
    const std::string lowest = std::to_string(240 - INT32_MAX);
    const struct {
        RECT rect;
        POINT pointer;
        std::string expected;
    } cases[] = {
        {{0, 61, 0, 0}, {0, 61}, "0 2147483647"},
        {{61, 0, 0, 0}, {0, 0}, lowest + " 240"},
        // 13421773 / 2 = 6710886.5, times 320 is 2^31 + 32.
        {{0, 0, 2, 240}, {13421773, 120}, "2147483647 120"},
        {{0, 0, 2, 240}, {13421772, 120}, "2147483520 120"},
        {{2, 0, 0, 240}, {13421775, 120}, lowest + " 120"},
        // 8947849 / 1, times 240 is 2^31 + 112: the row from the bottom saturates.
        {{0, 0, 320, 1}, {160, 1 - 8947849}, "160 " + lowest},
        {{0, 0, 320, 1}, {160, 1 - 8947848}, "160 " + std::to_string(240 - 2147483520)},
    };
    for (const auto& c : cases) {
        const ChildRun run = runInChild([&](FILE* out) {
            screenWidth = 1920;
            screenHeight = 1080;
            openScaledWindow(3);
            sim::setWindowRect(windowHandle, c.rect);
            sim::setPointer(c.pointer.x, c.pointer.y, 1);
            readPointer();
            std::fprintf(out, "mapped=%d %d\n", pointerColumn, pointerRow);
            return 0;
        });
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.value("mapped"), c.expected) << c.rect.left << "," << c.rect.top << "," << c.rect.right << ","
                                                   << c.rect.bottom;
    }
}

// Reported at each swap: the window as the previous pass's keys left it.
void reportWindow(FILE* out, int swaps) {
    RECT rect = {0, 0, 0, 0};
    GetWindowRect(windowHandle, &rect);
    std::fprintf(out, "window%d=%d,%d %dx%d scale %d\n", swaps, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, DisplayScale);
    std::fprintf(out, "cursor%d=%d\n", swaps, sim::cursorDisplayCount());
}

TEST(WindowKeys, F1RebuildsTheWindowAtScaleOneInTheCentre) {
    const ChildRun run = runProgram(2, [] { sim::holdKey(VK_F1, 1, 1); }, reportWindow);
    EXPECT_EQ(run.value("window1"), "480,180 960x720 scale 3");
    EXPECT_EQ(run.value("window2"), "800,420 320x240 scale 1");
}

TEST(WindowKeys, SeveralKeysInOnePassRebuildOnceEachAndTheHighestDecides) {
    const ChildRun run = runProgram(
        2, [] { sim::holdKey(VK_F1, 1, 1); sim::holdKey(VK_F5, 1, 1); }, reportWindow, true);
    const int firstSwap = run.firstIndex("[pass 1] SwapBuffers");
    EXPECT_EQ(run.countAfter("[pass 1] CreateWindowExA(", firstSwap), 2);
    EXPECT_EQ(run.countAfter("[pass 1] DestroyWindow(", firstSwap), 2);
    EXPECT_EQ(run.value("window2"), "160,-60 1600x1200 scale 5");
}

TEST(WindowKeys, AKeyHeldOverSeveralPassesRebuildsOnEveryOne) {
    for (int key : {VK_F2, VK_F3}) {
        const ChildRun run = runProgram(4, [&] { sim::holdKey(key, 1, 3); }, reportWindow, true);
        for (int pass = 1; pass <= 3; ++pass) {
            const std::string prefix = "[pass " + std::to_string(pass) + "] ";
            EXPECT_EQ(run.count(prefix + "DestroyWindow("), 1) << key << " pass " << pass;
            EXPECT_EQ(run.countAfter(prefix + "CreateWindowExA(", run.firstIndex(prefix + "SwapBuffers")), 1)
                << key << " pass " << pass;
        }
        EXPECT_EQ(run.count("[pass 4] CreateWindowExA("), 0);
        EXPECT_EQ(run.value("window4"), key == VK_F2 ? "640,300 640x480 scale 2" : "480,180 960x720 scale 3");
    }
}

TEST(WindowKeys, MMovesTheWindowToThePointerAndShowsThePointerForGood) {
    const ChildRun run = runProgram(
        5,
        [] {
            sim::setPointer(100, 50, 2);
            sim::holdKey('M', 2, 2);
        },
        reportWindow);
    EXPECT_EQ(run.value("cursor2"), "-1");
    EXPECT_EQ(run.value("window3"), "100,50 960x720 scale 3");
    EXPECT_EQ(run.value("cursor3"), "0");
    EXPECT_EQ(run.value("window5"), "100,50 960x720 scale 3");
    EXPECT_EQ(run.value("cursor5"), "0");
}

TEST(WindowKeys, MAtTheEndOfTheCoordinateRangeKeepsTheWindowInIt) {
    // The far edges of a window moved to a pointer near INT32_MAX would lie past the last 32-bit
    // coordinate: the window is shifted back until they lie on it, and keeps its size.
    const struct {
        int x, y;
        const char* window;
    } cases[] = {
        {INT32_MAX, INT32_MAX, "2147482687,2147482927 960x720 scale 3"},
        {0, INT32_MAX - 100, "0,2147482927 960x720 scale 3"},
        {INT32_MIN, INT32_MIN, "-2147483648,-2147483648 960x720 scale 3"},
    };
    for (const auto& c : cases) {
        const ChildRun run = runProgram(
            3,
            [&] {
                sim::setPointer(c.x, c.y, 2);
                sim::holdKey('M', 2, 2);
            },
            reportWindow);
        EXPECT_EQ(run.status, 0) << c.x << "," << c.y;
        EXPECT_EQ(run.value("window3"), c.window) << c.x << "," << c.y;
    }
}

TEST(WindowKeys, MHeldFollowsThePointerAndRaisesTheCountEveryPass) {
    const ChildRun run = runProgram(
        4,
        [] {
            sim::holdKey('M', 1, 3);
            sim::setPointer(10, 20, 1);
            sim::setPointer(30, 40, 2);
            sim::setPointer(-50, 1000, 3);
        },
        reportWindow);
    EXPECT_EQ(run.value("window2"), "10,20 960x720 scale 3");
    EXPECT_EQ(run.value("window3"), "30,40 960x720 scale 3");
    EXPECT_EQ(run.value("window4"), "-50,1000 960x720 scale 3");
    EXPECT_EQ(run.value("cursor4"), "2");
}

TEST(WindowKeys, ARebuildAfterAMoveIsCentredAgainAndKeepsThePointerShown) {
    const ChildRun run = runProgram(
        3,
        [] {
            sim::setPointer(100, 50, 1);
            sim::holdKey('M', 1, 1);
            sim::holdKey(VK_F3, 2, 2);
        },
        reportWindow);
    EXPECT_EQ(run.value("window2"), "100,50 960x720 scale 3");
    EXPECT_EQ(run.value("window3"), "480,180 960x720 scale 3");
    EXPECT_EQ(run.value("cursor3"), "0");
}

TEST(WindowKeys, AMoveWithNoWindowDoesNothing) {
    const ChildRun run = runProgram(
        2, [] { sim::failCall("CreateWindowExA", 1); sim::holdKey('M', 1, 1); }, reportWindow, true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.count("MoveWindow(window 0, 960, 540, 960x720, 1)"), 1);
    EXPECT_EQ(run.value("cursor2"), "0");
}

TEST(WindowKeys, TheFrameBufferStaysAcrossRebuilds) {
    const ChildRun run = runProgram(
        4, [] { sim::holdKey(VK_F5, 1, 1); sim::holdKey(VK_F3, 2, 2); },
        [](FILE* out, int swaps) { std::fprintf(out, "buffer%d=%p\n", swaps, static_cast<void*>(FrameBuffer)); });
    EXPECT_EQ(run.value("buffer1"), run.value("buffer2"));
    EXPECT_EQ(run.value("buffer1"), run.value("buffer4"));
}

}  // namespace
