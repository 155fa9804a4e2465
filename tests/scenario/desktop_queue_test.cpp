// The desktop backends' message queue: what the program posted first, then the events' messages,
// then the quit message; the window and the range choose among them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/common/desktop_queue.h"

namespace {

// Fills the queue through post, addEvent and postQuit, then checks which messages take hands out
// and in what order. The queue outlives a single test, so each one starts with reset. The two
// handles are made-up values that serve only to tell one window's messages from the other's.
const HWND first = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10));
const HWND second = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x20));

MSG message(HWND window, UINT kind) { return MSG{window, kind, 0, 0, 0, POINT{0, 0}}; }

// The messages taken one by one for the window and range until none is left.
std::vector<UINT> drained(HWND window = nullptr, UINT filterMin = 0, UINT filterMax = 0) {
    std::vector<UINT> kinds;
    MSG taken;
    // Passing true removes each message; with false the first would stay and the loop would not
    // end. A range of 0 to 0 lets every message through.
    while (desktop_queue::take(&taken, window, filterMin, filterMax, true, 7, POINT{1, 2})) {
        kinds.push_back(taken.message);
    }
    return kinds;
}

TEST(DesktopQueue, PostedComeFirstThenTheEventsThenTheQuitMessageOnce) {
    desktop_queue::reset();
    // Posted before everything else, so coming out last cannot be due to the order of the calls.
    desktop_queue::postQuit(3);
    desktop_queue::addEvent(message(first, WM_SIZE));
    desktop_queue::post(message(first, WM_USER));
    desktop_queue::addEvent(message(second, WM_CLOSE));
    desktop_queue::post(message(nullptr, WM_USER + 1));
    MSG peeked;
    ASSERT_TRUE(desktop_queue::take(&peeked, nullptr, 0, 0, false, 0, POINT{0, 0}));
    EXPECT_EQ(peeked.message, static_cast<UINT>(WM_USER)) << "a look without removing leaves it first";
    EXPECT_EQ(drained(), (std::vector<UINT>{WM_USER, WM_USER + 1, WM_SIZE, WM_CLOSE, WM_QUIT}));
    EXPECT_TRUE(drained().empty()) << "the quit message comes once";
}

TEST(DesktopQueue, TheWindowAndTheRangeChooseAndTheQuitMessageIsForNoWindow) {
    desktop_queue::reset();
    desktop_queue::postQuit(0);
    desktop_queue::addEvent(message(first, WM_SIZE));
    desktop_queue::addEvent(message(second, WM_KEYDOWN));
    desktop_queue::addEvent(message(first, WM_KEYUP));
    // Both filters count: WM_SIZE is the first window's but below the range, and WM_KEYDOWN is in
    // range but the second window's.
    EXPECT_EQ(drained(first, WM_KEYDOWN, WM_KEYUP), std::vector<UINT>{WM_KEYUP});
    EXPECT_EQ(drained(second), std::vector<UINT>{WM_KEYDOWN}) << "no quit message for a window";
    desktop_queue::forget(first);
    MSG quit;
    // The quit message carries the time and point given to this call.
    ASSERT_TRUE(desktop_queue::take(&quit, nullptr, 0, 0, true, 7, POINT{1, 2}));
    EXPECT_EQ(quit.message, static_cast<UINT>(WM_QUIT)) << "the forgotten window's size went with it";
    EXPECT_EQ(quit.time, 7u);
    EXPECT_EQ(quit.pt.y, 2);
}

}  // namespace
