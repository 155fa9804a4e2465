// What the X11 layer keeps of the server's state, called directly on a private Xvfb: the window's
// real place after a move that a manager ignores or changes (as Wayland compositors do through
// Xwayland, without the configure event an X manager sends), and the key state, followed with
// an occasional round trip and never one per pass.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "platform/desktop_backends.h"
#include "platform/x11/x11_layer.h"
#include "tests/e2e/x_session.h"

namespace {

LRESULT CALLBACK quietProcedure(HWND, UINT, WPARAM, LPARAM) { return 0; }

class X11LayerServerState : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(server.display(), nullptr);
        setenv("DISPLAY", server.name().c_str(), 1);
        platform_backend::select(&x11Backend);
        ASSERT_TRUE(x11::openDisplay());
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = quietProcedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "ServerState";
        RegisterClassA(&windowClass);
        window = CreateWindowExA(WS_EX_APPWINDOW, "ServerState", "layer", WS_POPUP, 480, 180, 960, 720, nullptr,
                                 nullptr, windowClass.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
    }
    void TearDown() override {
        DestroyWindow(window);
        UnregisterClassA("ServerState", GetModuleHandleA(nullptr));
        x11::closeDisplay();
    }
    XServer server;
    HWND window = nullptr;
};

// One pass of the program's questions: the message pump, the pointer and the window twice over
// (column and row), the exit inputs and the window keys.
void pass(HWND window) {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
    for (int twice = 0; twice < 2; ++twice) {
        POINT pointer;
        RECT rect;
        GetCursorPos(&pointer);
        GetWindowRect(window, &rect);
    }
    for (int key : {VK_LBUTTON, VK_RBUTTON, VK_ESCAPE, VK_F1, VK_F2, VK_F3, VK_F4, VK_F5, static_cast<int>('M')}) {
        GetAsyncKeyState(key);
    }
}

// Passes, a millisecond apart, until the condition holds: the milliseconds that took, or -1.
long long passesUntil(HWND window, const std::function<bool()>& condition, int timeoutMilliseconds) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        pass(window);
        const long long waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (condition()) {
            return waited;
        }
        if (waited > timeoutMilliseconds) {
            return -1;
        }
        sleepFor(1);
    }
}

// Requests the layer sent to the server during that many passes.
unsigned long requestsDuring(HWND window, int milliseconds) {
    const unsigned long first = NextRequest(x11::display);
    passesUntil(window, [] { return false; }, milliseconds);
    return NextRequest(x11::display) - first;
}

bool rectIs(HWND window, const RECT& expected) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect.left == expected.left && rect.top == expected.top && rect.right == expected.right &&
           rect.bottom == expected.bottom;
}

bool keyHeld(int virtualKey) { return (static_cast<unsigned short>(GetAsyncKeyState(virtualKey)) & 0x8000u) != 0; }

}  // namespace

TEST_F(X11LayerServerState, AfterAMoveTheManagerIgnoresOrChangesTheRectangleIsTheRealOneWithin100Ms) {
    Display* manager = server.display();
    const Window client = findWindowNamed(manager, "layer");
    ASSERT_NE(client, 0u);
    // The test's connection becomes the manager: moves of the mapped window are asked of it.
    XSelectInput(manager, DefaultRootWindow(manager), SubstructureRedirectMask);
    XSync(manager, False);
    const struct {
        const char* manager;
        bool honours;  // moves it, elsewhere than asked (kept on the screen)
        RECT real;
    } cases[] = {{"ignores the move (weston, sway, cage)", false, RECT{480, 180, 1440, 900}},
                 {"keeps the window on the screen (mutter, KWin)", true, RECT{800, 360, 1760, 1080}}};
    for (const auto& entry : cases) {
        ASSERT_TRUE(MoveWindow(window, 800, 500, 960, 720, TRUE));
        EXPECT_TRUE(rectIs(window, RECT{800, 500, 1760, 1220})) << "what was asked, until the server says otherwise";
        if (entry.honours) {
            XEvent request;
            ASSERT_TRUE(waitUntil([&] { return XCheckTypedEvent(manager, ConfigureRequest, &request); }, 2000));
            XMoveWindow(manager, client, 800, 360);
        }
        XSync(manager, False);
        const long long took = passesUntil(window, [&] { return rectIs(window, entry.real); }, 2000);
        EXPECT_GE(took, 0) << entry.manager << ": the rectangle never became the real one";
        EXPECT_LE(took, 100) << entry.manager;
        EXPECT_EQ(rootGeometry(manager, client), (Geometry{static_cast<int>(entry.real.left),
                                                           static_cast<int>(entry.real.top), 960, 720}));
        // It stays the real one once the checks after the move have ended.
        passesUntil(window, [] { return false; }, 500);
        EXPECT_TRUE(rectIs(window, entry.real)) << entry.manager;
        XEvent request;
        while (XCheckTypedEvent(manager, ConfigureRequest, &request)) {
        }
    }
}

TEST_F(X11LayerServerState, KeysAreConfirmedWithTheServerOnlyWhileOneIsHeld) {
    Display* input = server.display();
    // Settled: the checks after the window's map are over, and nothing is down.
    passesUntil(window, [] { return false; }, 600);
    EXPECT_EQ(requestsDuring(window, 300), 0u) << "no round trip per pass while nothing is held";

    const KeyCode f1 = XKeysymToKeycode(input, XK_F1);
    XTestFakeKeyEvent(input, f1, True, CurrentTime);
    XSync(input, False);
    EXPECT_GE(passesUntil(window, [] { return keyHeld(VK_F1); }, 1000), 0);
    // While F1 is held the layer confirms it at a bounded rate: about one query of the keys and
    // one of the pointer every 40 ms, far fewer than the questions asked.
    const unsigned long whileHeld = requestsDuring(window, 400);
    EXPECT_GT(whileHeld, 0u);
    EXPECT_LE(whileHeld, 2u * (400 / 40 + 2));
    EXPECT_TRUE(keyHeld(VK_F1));

    XTestFakeKeyEvent(input, f1, False, CurrentTime);
    XSync(input, False);
    const long long released = passesUntil(window, [] { return !keyHeld(VK_F1); }, 1000);
    EXPECT_GE(released, 0);
    EXPECT_LE(released, 100);
    EXPECT_EQ(requestsDuring(window, 300), 0u) << "none once it is up again";
}
