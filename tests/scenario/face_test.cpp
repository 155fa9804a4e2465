// The platform's functions over a backend of the test's own: the rules that every backend shares
// (the press latch, the pass clock, recording and playback, the screen-saver question, the
// default window procedure, pacing) hold whatever the backend, and a backend answers only what
// its table asks. The fake backend is also the smallest port there is: every entry it fills is
// one a new backend must answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/common/demo_file.h"
#include "platform/common/demo_playback.h"
#include "platform/common/demo_recording.h"
#include "platform/common/face.h"
#include "platform/common/frame_deadline.h"
#include "platform/common/key_latch.h"
#include "platform/common/pass_clock.h"

namespace {

// What the fake system holds and what it was asked to do.
struct FakeSystem {
    bool held[256] = {};
    POINT pointer = {100, 200};
    bool pointerFails = false;
    RECT windowRect = {0, 0, 0, 0};
    bool windowAlive = false;
    bool visible = false;
    bool refuseScreenSaver = false;  // the window procedure keeps SC_SCREENSAVE to itself
    bool swapWaits = true;
    double rate = 1000.0;           // refreshRate's answer
    int getDCFailures = 0;          // the next GetDC answers null this many times
    std::vector<std::string> calls;  // what the face asked of the backend, in order
    std::vector<bool> awake;         // every holdScreenAwake
};
FakeSystem fake;

const HWND theWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(7));
const HDC theDC = reinterpret_cast<HDC>(static_cast<uintptr_t>(9));

LRESULT procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SYSCOMMAND && (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) && fake.refuseScreenSaver) {
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    fake.calls.push_back("send " + std::to_string(message));
    return fake.windowAlive && window == theWindow ? procedure(window, message, wParam, lParam) : 0;
}

const PlatformBackend fakeBackend = {
    "fake",
    true,   // live: a failure of its own is recorded
    false,  // glCounted
    true,   // asksScreenSaver
    []() -> const char* { return nullptr; },
    [] {},
    [] {},
    [](int virtualKey) { return fake.held[virtualKey]; },
    [](LPPOINT point) -> BOOL {
        if (fake.pointerFails) {
            return FALSE;
        }
        *point = fake.pointer;
        return TRUE;
    },
    [](int index) { return index == SM_CXSCREEN ? 1280 : index == SM_CYSCREEN ? 1024 : 0; },
    [](int) {},
    [](LPCSTR) { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(1)); },
    [](HINSTANCE, LPCSTR) { return reinterpret_cast<HICON>(static_cast<uintptr_t>(1)); },
    [](HINSTANCE, LPCSTR) { return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(1)); },
    [](const WNDCLASSA*) -> ATOM { return 1; },
    [](LPCSTR, HINSTANCE) -> BOOL { return TRUE; },
    [](LPRECT, DWORD, BOOL, DWORD) -> BOOL { return TRUE; },
    [](DWORD, LPCSTR, LPCSTR, DWORD style, int x, int y, int width, int height, HWND, HMENU, HINSTANCE, LPVOID) {
        fake.windowAlive = true;
        fake.visible = false;
        fake.windowRect = RECT{x, y, x + width, y + height};
        if (style & WS_VISIBLE) {
            ShowWindow(theWindow, SW_SHOW);
        }
        return theWindow;
    },
    [](HWND, int showCommand) -> BOOL {
        const BOOL was = fake.visible ? TRUE : FALSE;
        fake.visible = showCommand != SW_HIDE;
        return was;
    },
    [](HWND) -> BOOL { return TRUE; },
    [](HWND window) { return window; },
    [](HWND) -> BOOL {
        fake.calls.push_back("destroy");
        fake.windowAlive = false;
        return TRUE;
    },
    [](HWND, int x, int y, int width, int height, BOOL) -> BOOL {
        fake.windowRect = RECT{x, y, x + width, y + height};
        return TRUE;
    },
    [](HWND window, LPRECT rect) -> BOOL {
        if (!fake.windowAlive || window != theWindow) {
            return FALSE;
        }
        *rect = fake.windowRect;
        return TRUE;
    },
    [](HWND, WPARAM command) { fake.calls.push_back("default " + std::to_string(command)); },
    [](LPMSG, HWND, UINT, UINT, UINT) -> BOOL { return FALSE; },
    [](const MSG*) -> BOOL { return FALSE; },
    [](const MSG*) -> LRESULT { return 0; },
    [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return TRUE; },
    send,
    [](int) {},
    [](HWND, LPCSTR, LPCSTR, UINT) { return IDOK; },
    [](bool hold) { fake.awake.push_back(hold); },
    [](HWND) -> HDC {
        if (fake.getDCFailures > 0) {
            --fake.getDCFailures;
            return nullptr;
        }
        return theDC;
    },
    [](HWND, HDC) { return 1; },
    [](HDC, const PIXELFORMATDESCRIPTOR*) { return 1; },
    [](HDC, int, const PIXELFORMATDESCRIPTOR*) -> BOOL { return TRUE; },
    [](HDC) { return reinterpret_cast<HGLRC>(static_cast<uintptr_t>(3)); },
    [](HDC, HGLRC) -> BOOL { return TRUE; },
    [](HGLRC) -> BOOL { return TRUE; },
    [](HDC) { return fake.swapWaits; },
    [](HDC) { return fake.rate; },
    [](HDC) { fake.calls.push_back("finish"); },
    [](HDC) -> BOOL {
        fake.calls.push_back("present");
        return TRUE;
    },
    nullptr,  // glCalls: the test program's GL is the simulated desktop's
    false,  // staleKeysIgnored: its keys are set by the tests, as a script's are
};

class Face : public ::testing::Test {
protected:
    void SetUp() override {
        fake = FakeSystem{};
        face::reset();
        platform_backend::select(&fakeBackend);
    }
    void TearDown() override {
        frame_deadline::useClock(nullptr, nullptr);
        face::reset();
    }

    static HWND makeWindow() {
        return CreateWindowExA(0, "OpenGL", "Tarnive", 0, 10, 20, 320, 240, nullptr, nullptr, nullptr, nullptr);
    }
    // The end of a pass and the start of the next, as the frame loop makes them.
    static void nextPass() {
        SwapBuffers(theDC);
        POINT point;
        GetCursorPos(&point);
    }
};

TEST_F(Face, APressCountsOnceAsDownAndAHeldKeySetsBitZeroOnlyAtItsFirstAnswer) {
    struct Case {
        const char* what;
        bool pressed;  // a press reached the backend before the first question
        bool held;     // the key is still down
        std::vector<int> answers;
    };
    const Case cases[] = {
        {"tapped between two questions", true, false, {0x8001, 0x0000, 0x0000}},
        {"pressed and held", true, true, {0x8001, 0x8000, 0x8000}},
        {"held without a press heard (down before the focus came)", false, true, {0x8001, 0x8000, 0x8000}},
        {"never touched", false, false, {0x0000, 0x0000, 0x0000}},
    };
    for (const Case& entry : cases) {
        SetUp();
        if (entry.pressed) {
            key_latch::notePress(VK_F1);
        }
        fake.held[VK_F1] = entry.held;
        std::vector<int> answers;
        for (size_t question = 0; question < entry.answers.size(); ++question) {
            answers.push_back(static_cast<uint16_t>(GetAsyncKeyState(VK_F1)));
        }
        EXPECT_EQ(answers, entry.answers) << entry.what;
    }
    // A key released and pressed again between questions reads down again with bit 0.
    SetUp();
    fake.held[VK_LBUTTON] = true;
    EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_LBUTTON)), 0x8001);
    fake.held[VK_LBUTTON] = false;
    EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_LBUTTON)), 0x0000);
    key_latch::noteButtonPress(1);
    EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_LBUTTON)), 0x8001);
    EXPECT_EQ(GetAsyncKeyState(0), 0);
    EXPECT_EQ(GetAsyncKeyState(256), 0);
}

TEST_F(Face, OnAPersonsDesktopAKeyDownBeforeTheRunCountsOnlyOnceSeenUpOrPressedAnew) {
    PlatformBackend personsDesktop = fakeBackend;
    personsDesktop.staleKeysIgnored = true;
    platform_backend::select(&personsDesktop);
    fake.held[VK_LBUTTON] = true;  // the click that started the run, still held
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
    fake.held[VK_LBUTTON] = false;
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
    fake.held[VK_LBUTTON] = true;  // a press of this run
    EXPECT_NE(GetAsyncKeyState(VK_LBUTTON), 0);

    fake.held[VK_ESCAPE] = true;  // down at the start, but pressed again before the first question
    key_latch::notePress(VK_ESCAPE);
    EXPECT_NE(GetAsyncKeyState(VK_ESCAPE), 0);
    EXPECT_NE(GetAsyncKeyState(VK_ESCAPE), 0) << "held on from that press";

    // Scripted keys (the fake's own table) are the run's truth: down at once.
    platform_backend::select(&fakeBackend);
    face::resetInput();
    fake.held[VK_F3] = true;
    EXPECT_NE(GetAsyncKeyState(VK_F3), 0);
}

TEST_F(Face, APassBeginsAtThePointerReadingAfterASwapExceptForMsMove) {
    POINT point;
    GetCursorPos(&point);
    EXPECT_EQ(pass_clock::current(), 1);
    nextPass();
    EXPECT_EQ(pass_clock::current(), 2);
    SwapBuffers(theDC);
    fake.held['M'] = true;
    GetAsyncKeyState('M');
    GetCursorPos(&point);  // M's move still belongs to the swapped pass
    EXPECT_EQ(pass_clock::current(), 2);
    GetAsyncKeyState(VK_ESCAPE);
    GetCursorPos(&point);
    EXPECT_EQ(pass_clock::current(), 3);
    EXPECT_EQ(pass_clock::swapsSoFar(), 2);
}

TEST_F(Face, ARecordingKeepsOnePointerAPassTheWindowsPlaceAndTheBackendsOwnFailures) {
    demo_recording::start();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    const HWND window = makeWindow();
    ASSERT_EQ(window, theWindow);
    POINT point;
    ASSERT_TRUE(GetCursorPos(&point));
    fake.pointer = POINT{5, 6};
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(point.x, 100) << "a second reading in the pass gives the pass's first";
    fake.getDCFailures = 1;
    EXPECT_EQ(GetDC(window), nullptr);
    EXPECT_EQ(GetDC(window), theDC);
    nextPass();
    fake.windowRect = RECT{50, 60, 370, 300};  // a window manager put it elsewhere
    RECT rect;
    ASSERT_TRUE(GetWindowRect(window, &rect));
    fake.held[VK_ESCAPE] = true;
    GetAsyncKeyState(VK_ESCAPE);
    EXPECT_EQ(demo_file::write(demo_recording::finish(pass_clock::current())),
              "tarnive-demo 1\n"
              "screen 1280x1024\n"
              "pass 1 pointer 100,200\n"
              "pass 2 pointer 5,6 keys ESC window 50,60 320x240\n"
              "fail GetDC@1\n"
              "end 2\n");
}

TEST_F(Face, APlayedDemoAnswersInsteadOfTheBackendAndEndsWithEscapeAfterItsLastPass) {
    demo_file::Demo demo;
    std::string reason;
    const std::string text =
        "tarnive-demo 1\nscreen 800x600\npass 1 pointer 1,2 keys F2\npass 2 window 40,30 320x240\n"
        "fail GetDC@2\nend 2\n";
    ASSERT_TRUE(demo_file::read(text.data(), text.size(), &demo, &reason)) << reason;
    demo_playback::start(demo, false);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    const HWND window = makeWindow();
    POINT point;
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(point.x, 1);
    fake.held[VK_F1] = true;  // the real keyboard is not heard during playback ...
    EXPECT_EQ(GetAsyncKeyState(VK_F1), 0);
    EXPECT_NE(GetAsyncKeyState(VK_F2), 0);
    EXPECT_EQ(GetDC(window), theDC);
    EXPECT_EQ(GetDC(window), nullptr) << "the demo's failure happens again";
    fake.windowRect = RECT{500, 500, 820, 740};  // where the real window manager put it
    RECT rect;
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 10) << "without a recorded place, the place asked";
    nextPass();
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    nextPass();  // pass 3: past the demo, whose last pointer and place stay
    EXPECT_NE(GetAsyncKeyState(VK_ESCAPE), 0);
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 40);

    // ... except the watcher's Escape, which ends the playback early.
    SetUp();
    demo_playback::start(demo, false);
    key_latch::notePress(VK_ESCAPE);
    EXPECT_NE(GetAsyncKeyState(VK_ESCAPE), 0);
}

TEST_F(Face, AScreenSaverRefusalOutlivesARebuildAndEndsAtTheNextLookAtTheQueue) {
    fake.refuseScreenSaver = true;
    HWND window = makeWindow();
    ShowWindow(window, SW_SHOW);
    ShowWindow(window, SW_SHOW);  // shown already: not asked again
    EXPECT_EQ(fake.awake, std::vector<bool>{true});
    DestroyWindow(window);
    window = makeWindow();
    ShowWindow(window, SW_SHOW);
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(fake.awake, std::vector<bool>{true}) << "the rebuilt window took the refusal over without a gap";
    DestroyWindow(window);
    PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(fake.awake, (std::vector<bool>{true, false}));

    // A window shown while it is made (WS_VISIBLE) is asked too.
    SetUp();
    fake.refuseScreenSaver = true;
    window = CreateWindowExA(0, "OpenGL", "Tarnive", WS_VISIBLE, 10, 20, 320, 240, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(fake.awake, std::vector<bool>{true});
    ASSERT_NE(face::windowNote(window), nullptr);
    EXPECT_EQ(face::windowNote(window)->askedRect.left, 10);

    // A procedure that passes the commands on allows the saver: nothing is held.
    SetUp();
    window = makeWindow();
    ShowWindow(window, SW_SHOW);
    EXPECT_TRUE(fake.awake.empty());
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "default " + std::to_string(SC_SCREENSAVE)), 1);
}

TEST_F(Face, TheDefaultProcedureDestroysOnCloseAndAsksForCloseOnTheCloseCommand) {
    const HWND window = makeWindow();
    DefWindowProcA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"send " + std::to_string(WM_CLOSE), "destroy"}));
    EXPECT_EQ(face::windowNote(window), nullptr);
}

TEST_F(Face, ASwapThatDoesNotWaitIsFinishedAndPacedBeforeItGoesOut) {
    fake.swapWaits = false;
    EXPECT_TRUE(SwapBuffers(theDC));
    fake.swapWaits = true;
    EXPECT_TRUE(SwapBuffers(theDC));
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"finish", "present", "present"}));
}

// The pacing's clock, the test's own: passes take no time but what the test gives them.
long long pacingNow = 0;
std::vector<long long> pacingSleeps;

TEST_F(Face, PacedAPassSleepsAtItsFirstPointerReadingAndNeverWhereTheRunIsUnpaced) {
    struct Case {
        const char* what;
        bool swapWaits;
        double rate;
        bool timedemo;
        bool sleeps;
    };
    const Case cases[] = {
        {"paced by the common deadline", false, 100.0, false, true},
        {"the swap waits, at the display's rate", true, 100.0, false, true},
        {"the swap waits, and is not paced (no rate)", true, 0.0, false, false},
        {"a timed demo, whatever the swap does", true, 100.0, true, false},
    };
    const std::string text = "tarnive-demo 1\nscreen 800x600\npass 1 pointer 1,2\nend 1\n";
    demo_file::Demo demo;
    std::string reason;
    ASSERT_TRUE(demo_file::read(text.data(), text.size(), &demo, &reason)) << reason;
    for (const Case& entry : cases) {
        SetUp();
        frame_deadline::useClock([] { return pacingNow; },
                                 [](long long until) {
                                     pacingSleeps.push_back(until);
                                     pacingNow = std::max(pacingNow, until);
                                 });
        pacingNow = 0;
        pacingSleeps.clear();
        fake.swapWaits = entry.swapWaits;
        fake.rate = entry.rate;
        if (entry.timedemo) {
            demo_playback::start(demo, true);
        }
        POINT point;
        for (int index = 0; index < 20; ++index) {
            GetCursorPos(&point);
            pacingNow += 2000000;  // the pass's work: 2 ms
            SwapBuffers(theDC);
            pacingNow += 500000;
        }
        // Known now: the next pass sleeps at its first reading only, to 3.5 ms before the deadline.
        const size_t before = pacingSleeps.size();
        const long long swapped = pacingNow - 500000;
        GetCursorPos(&point);
        GetCursorPos(&point);  // the view's second reading, in the same pass
        EXPECT_EQ(pacingSleeps.size() - before, entry.sleeps ? 1u : 0u) << entry.what;
        if (entry.sleeps) {
            EXPECT_EQ(pacingNow, swapped + 10000000 - 3500000) << entry.what;
        }
        pacingNow += 2000000;
        SwapBuffers(theDC);
        fake.held['M'] = true;
        const size_t afterSwap = pacingSleeps.size();
        GetAsyncKeyState('M');
        GetCursorPos(&point);  // M's move belongs to the pass just swapped: no sleep
        EXPECT_EQ(pacingSleeps.size(), afterSwap) << entry.what;
    }
}

}  // namespace
