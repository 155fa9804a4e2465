// The X11 layer's own promises, called directly on a private Xvfb: the class table, the messages
// sent during creation, the window rectangle, pixel formats set once, the queue's order, and the
// system-wide key state. (The program itself takes only its successful paths through them.)
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "platform/desktop_backends.h"
#include "platform/x11/x11_layer.h"
#include "tests/e2e/x_session.h"

namespace {

// Global because a window procedure gets no pointer to the test. SetUp empties it, and a test
// clears it again when it must tell the messages of one call from those sent earlier, such as the
// WM_SIZE of creation from that of a move.
std::vector<MSG> received;

// Answers 0 to whatever it gets. For WM_CREATE that lets creation go on, where -1 would cancel it,
// and for WM_CLOSE it leaves the window alive, because DestroyWindow is not called here. The zero
// time and point are filler that no test reads.
LRESULT CALLBACK recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back(MSG{window, message, wParam, lParam, 0, POINT{0, 0}});
    return 0;
}

// Searches what has come in since the last clear and says nothing about order or count. Tests that
// care about order index received directly.
bool wasReceived(UINT message) {
    for (const MSG& entry : received) {
        if (entry.message == message) {
            return true;
        }
    }
    return false;
}

// Each test gets its own Xvfb, reached over two connections: server.display() is the test's,
// playing the user, another client or the window manager, and x11::display is the layer's. XSync
// on the test's connection makes the server carry out the test's requests, but it does not make
// the layer read the resulting events. That is why checks after such a step poll with waitUntil or
// pump messages first.
class X11Layer : public ::testing::Test {
protected:
    // The environment has to be set before openDisplay, since that is how the layer is pointed at
    // this test's server. A fatal failure here skips the test body, but GoogleTest still runs
    // TearDown.
    void SetUp() override {
        ASSERT_NE(server.display(), nullptr);
        setenv("DISPLAY", server.name().c_str(), 1);
        // These tests call the driver's GL names themselves (this program does not define them
        // over the backend's table), so their frames are the driver's, swapped by GLX.
        setenv("TARNIVE_PRESENT", "gl", 1);
        platform_backend::select(&x11Backend);
        ASSERT_TRUE(x11::openDisplay());
        received.clear();
        // The class is only described here, not registered, so that a test can check registration
        // itself. openWindow registers it on first use.
        windowClass.lpfnWndProc = recordingProcedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "OpenGL";
    }
    // The class table and the windows are the process's: each test leaves them as it found them,
    // so that the tests also run one after another in one process (run whole, repeated, shuffled).
    void TearDown() override {
        // Windows go before their class, because UnregisterClassA refuses while one still lives,
        // and the connection goes last. A test may have destroyed its window already; a second
        // DestroyWindow on the same handle just returns FALSE.
        for (const HWND window : opened) {
            DestroyWindow(window);
        }
        UnregisterClassA("OpenGL", GetModuleHandleA(nullptr));
        x11::closeDisplay();
        unsetenv("TARNIVE_PRESENT");
    }

    // Registers the class only if the table lacks it, so it works whether or not the test did so
    // before. The handle is noted in opened, which lets TearDown destroy the window even when an
    // assertion ends the test early.
    HWND openWindow(int x, int y, int width, int height) {
        if (class_table::find("OpenGL") == nullptr) {
            RegisterClassA(&windowClass);
        }
        const HWND window = CreateWindowExA(WS_EX_APPWINDOW, "OpenGL", "layer", WS_POPUP, x, y, width, height, nullptr,
                                            nullptr, windowClass.hInstance, nullptr);
        opened.push_back(window);
        return window;
    }

    XServer server;
    WNDCLASSA windowClass = {};
    std::vector<HWND> opened;
};

// The colour and depth bits are wishes that a chosen format may exceed: the test that reads them
// back accepts a depth of 16 or more and expects 8 bits of red.
PIXELFORMATDESCRIPTOR programsRequest() {
    PIXELFORMATDESCRIPTOR request = {};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 16;
    request.cDepthBits = 16;
    return request;
}

// Right and bottom are exclusive edges, position plus size: a 960x720 window at 480,180 has the
// rectangle 480,180,1440,900.
bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// RegisterClassA returns a nonzero atom on success and 0 on refusal. The steps build on each
// other: the class must still be registered when the window is made, and the window must be gone
// before the class can be.
TEST_F(X11Layer, AClassNameRegistersOnceAndUnregistersOnlyWithoutWindows) {
    EXPECT_NE(RegisterClassA(&windowClass), 0);
    EXPECT_EQ(RegisterClassA(&windowClass), 0);
    // The field keeps this spelling for the rest of the test. That does no harm, as openWindow
    // finds the class registered under "OpenGL" and does not register again.
    windowClass.lpszClassName = "OPENGL";
    EXPECT_EQ(RegisterClassA(&windowClass), 0) << "names compare without regard to case";
    EXPECT_FALSE(UnregisterClassA("Unknown", windowClass.hInstance));

    const HWND window = openWindow(10, 10, 100, 100);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(UnregisterClassA("OpenGL", windowClass.hInstance)) << "a window still lives";
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_TRUE(UnregisterClassA("OpenGL", windowClass.hInstance));
    EXPECT_FALSE(UnregisterClassA("OpenGL", windowClass.hInstance));
    EXPECT_EQ(CreateWindowExA(0, "OpenGL", "layer", WS_POPUP, 10, 10, 100, 100, nullptr, nullptr,
                              windowClass.hInstance, nullptr),
              nullptr)
        << "no class, no window";
}

// Xlib has one error handler for every connection of the process, and each connection numbers
// its requests on its own. An error on the test's connection, at a serial far beyond any the layer
// has reached, is no failure of the layer's calls.
TEST_F(X11Layer, AnErrorOnAnotherConnectionFailsNoneOfTheLayersCalls) {
    Display* other = server.display();
    // These requests do nothing but raise the serial number of the test's connection, so that the
    // error below carries one far ahead of the layer's.
    for (int request = 0; request < 5000; ++request) {
        XNoOp(other);
    }
    // The server answers with a BadWindow error, which Xlib hands to the process-wide handler
    // during the XSync. Xlib's default handler would end the process there, so getting past that
    // line already needs another handler in place.
    XDestroyWindow(other, 0x1fffffff);  // no such window
    XSync(other, False);
    // Guards the premise of the test. Code that compared serials without looking at the connection
    // would take this error for one of its own later requests, and the calls below would then
    // report failure.
    ASSERT_LT(NextRequest(x11::display), NextRequest(other));

    const HWND window = openWindow(10, 10, 100, 100);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(MoveWindow(window, 20, 20, 100, 100, TRUE));
    EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(X11Layer, CreationSendsCreateAndSizeAndTheRectangleFollowsEveryMove) {
    const HWND window = openWindow(480, 180, 960, 720);
    ASSERT_NE(window, nullptr);
    // Both messages must have been sent by the time CreateWindowExA returns, since nothing has
    // pumped the queue yet. The lParam of WM_SIZE packs the width in the low word and the height
    // in the high word.
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0].message, static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(received[1].message, static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(received[1].lParam, MAKELPARAM(960, 720));
    RECT rect = {};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_TRUE(sameRect(rect, RECT{480, 180, 1440, 900}));

    ShowWindow(window, SW_SHOW);
    EXPECT_EQ(rootGeometry(server.display(), findWindowNamed(server.display(), "layer")), (Geometry{480, 180, 960, 720}));
    EXPECT_TRUE(wasReceived(WM_SYSCOMMAND)) << "showing asks about the screen saver";

    // Without this the WM_SIZE from creation would satisfy the check after MoveWindow.
    received.clear();
    EXPECT_TRUE(MoveWindow(window, 100, 50, 320, 240, TRUE));
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_TRUE(sameRect(rect, RECT{100, 50, 420, 290}));
    EXPECT_TRUE(wasReceived(WM_SIZE)) << "sent before MoveWindow returns";
    // The rectangle above is right as soon as MoveWindow returns, but the server handles the
    // layer's request in its own time, so its view has to be waited for.
    EXPECT_TRUE(waitForWindowAt(server.display(), "layer", Geometry{100, 50, 320, 240}, 2000));

    // Another client moves it: the rectangle follows once the layer has read the server's news.
    XMoveWindow(server.display(), findWindowNamed(server.display(), "layer"), 300, 200);
    // Makes sure the server has done the move. The layer still learns of it only by reading
    // events, which the PeekMessageA loop below makes it do. The size stays 320x240, so the far
    // corner is 620,440.
    XSync(server.display(), False);
    EXPECT_TRUE(waitUntil(
        [&] {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            }
            return GetWindowRect(window, &rect) && sameRect(rect, RECT{300, 200, 620, 440});
        },
        2000));
    DestroyWindow(window);
}

// The rectangle once the layer has read everything the server sent.
RECT rectAfterEvents(HWND window) {
    // Pumping is what brings the layer's record up to date. The messages are dropped without being
    // dispatched, so the window procedure does not see them.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

// A move to the ends of the 32-bit range (the pointer's place, scripted anywhere) keeps the size
// without overflowing an edge, and the window goes to the end of X's 16-bit positions.
TEST_F(X11Layer, AMoveToTheEndsOfTheCoordinateRangeKeepsTheSize) {
    const HWND window = openWindow(480, 180, 320, 240);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    RECT rect = {};
    // The left edge plus 320 would pass INT32_MAX, so the window is pulled back until its right
    // edge is INT32_MAX and its left edge INT32_MAX - 320. The top needs no such shift: INT32_MIN
    // + 5 + 240 is INT32_MIN + 245, which fits.
    EXPECT_TRUE(MoveWindow(window, INT32_MAX - 10, INT32_MIN + 5, 320, 240, TRUE));
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_TRUE(sameRect(rect, RECT{INT32_MAX - 320, INT32_MIN + 5, INT32_MAX, INT32_MIN + 245}));
    EXPECT_TRUE(waitForWindowAt(server.display(), "layer", Geometry{32767, -32768, 320, 240}, 2000));
    // The record first holds what was asked and takes the server's answer once the events are
    // read: 32767 + 320 is 33087, and -32768 + 240 is -32528.
    EXPECT_TRUE(waitUntil([&] { return sameRect(rectAfterEvents(window), RECT{32767, -32768, 33087, -32528}); }, 2000));
    DestroyWindow(window);
}

// What a configuring window manager sends: a configure event in root coordinates.
void sendSyntheticConfigure(Display* display, Window window, int x, int y, int width, int height) {
    XEvent event = {};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.event = window;
    event.xconfigure.window = window;
    event.xconfigure.x = x;
    event.xconfigure.y = y;
    event.xconfigure.width = width;
    event.xconfigure.height = height;
    XSendEvent(display, window, False, StructureNotifyMask, &event);
    XSync(display, False);
}

TEST_F(X11Layer, InsideAManagersFrameTheRectangleIsTheWindowsPlaceOnTheRoot) {
    Display* display = server.display();
    const HWND window = openWindow(480, 180, 960, 720);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    const Window client = findWindowNamed(display, "layer");
    ASSERT_NE(client, 0u);
    // The test plays the manager. Each step is what one of them does, and where the window is then.
    const Window frame = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1024, 784, 0, 0, 0);
    XMapWindow(display, frame);
    // The steps run in order, each starting from where the last one left the windows. The client
    // at 32,32 inside a frame moved to 448,148 is at 480,180 on the root; moved to 10,20 in that
    // same frame it is at 458,168. The synthetic event moves nothing: only the record is expected
    // to change, to the 700,300 it announces.
    const struct {
        const char* step;
        std::function<void()> act;
        RECT expected;
    } steps[] = {
        {"reparented into a frame at the root's corner, 32,32 inside it",
         [&] { XReparentWindow(display, client, frame, 32, 32); }, RECT{32, 32, 992, 752}},
        {"the frame moved later, with no event to the client (weston)",
         [&] { XMoveWindow(display, frame, 448, 148); }, RECT{480, 180, 1440, 900}},
        {"a real configure event inside the frame", [&] { XMoveWindow(display, client, 10, 20); },
         RECT{458, 168, 1418, 888}},
        {"a synthetic configure event in root coordinates",
         [&] { sendSyntheticConfigure(display, client, 700, 300, 960, 720); }, RECT{700, 300, 1660, 1020}},
        {"back on the root when the manager lets go",
         [&] { XReparentWindow(display, client, DefaultRootWindow(display), 100, 50); }, RECT{100, 50, 1060, 770}},
    };
    for (const auto& step : steps) {
        step.act();
        XSync(display, False);
        RECT rect = {};
        // The assignment inside the condition keeps the last rectangle read, so a failure message
        // shows where the layer believed the window to be.
        EXPECT_TRUE(waitUntil([&] { return sameRect(rect = rectAfterEvents(window), step.expected); }, 2000))
            << step.step << ": " << rect.left << "," << rect.top;
    }
    // The rectangle is answered from the layer's record: no request to the server.
    const unsigned long before = NextRequest(x11::display);
    RECT rect = {};
    for (int pass = 0; pass < 100; ++pass) {
        GetWindowRect(window, &rect);
    }
    // NextRequest is the serial the layer's next request will get, so an unchanged value means
    // that the hundred calls sent nothing.
    EXPECT_EQ(NextRequest(x11::display), before);
    DestroyWindow(window);
}

TEST_F(X11Layer, AChangedKeyOrButtonMapIsFollowedAtOnce) {
    Display* display = server.display();
    // As `xmodmap -e 'keycode 9 = a' -e 'keycode 38 = Escape'` does; then the pointer's left and
    // middle buttons swapped.
    KeySym a = XK_a;
    KeySym escape = XK_Escape;
    // One keysym is given for one keycode, which replaces the whole list of that key, shifted
    // levels included. The other keycodes keep theirs.
    XChangeKeyboardMapping(display, 9, 1, &a, 1);
    XChangeKeyboardMapping(display, 38, 1, &escape, 1);
    unsigned char buttons[256];
    const int buttonCount = XGetPointerMapping(display, buttons, 256);
    ASSERT_GE(buttonCount, 3);
    std::swap(buttons[0], buttons[1]);
    // The server answers MappingBusy while a button whose mapping would change is held down, and
    // leaves the map as it was. The count passed back must be the one XGetPointerMapping returned,
    // as X rejects a map of another length.
    while (XSetPointerMapping(display, buttons, buttonCount) == MappingBusy) {
        sleepFor(10);
    }
    XSync(display, False);
    const struct {
        const char* what;
        unsigned int code;  // a keycode, or a physical button
        bool button;
        int virtualKey;
        bool down;
    } cases[] = {
        {"keycode 38 now gives Escape", 38, false, VK_ESCAPE, true},
        {"keycode 9 no longer does", 9, false, VK_ESCAPE, false},
        {"keycode 9 now gives A", 9, false, 'A', true},
        {"the first physical button is now the middle one", 1, true, VK_MBUTTON, true},
        {"and no longer the left one", 1, true, VK_LBUTTON, false},
        {"the second is the left one", 2, true, VK_LBUTTON, true},
    };
    for (const auto& entry : cases) {
        if (entry.button) {
            XTestFakeButtonEvent(display, entry.code, True, CurrentTime);
        } else {
            XTestFakeKeyEvent(display, entry.code, True, CurrentTime);
        }
        XSync(display, False);
        // A fixed wait rather than waitUntil, because half of what is checked is that a key does
        // not go down, and polling for a press cannot show that.
        sleepFor(50);
        // Read while the key or button is still held, since the release below would wipe out the
        // answer.
        const bool down = (GetAsyncKeyState(entry.virtualKey) & 0x8000) != 0;
        if (entry.button) {
            XTestFakeButtonEvent(display, entry.code, False, CurrentTime);
        } else {
            XTestFakeKeyEvent(display, entry.code, False, CurrentTime);
        }
        XSync(display, False);
        EXPECT_EQ(down, entry.down) << entry.what;
        // The whole value must be 0, not just the high bit, so the next case starts with nothing
        // left over from this one.
        EXPECT_TRUE(waitUntil([&] { return GetAsyncKeyState(entry.virtualKey) == 0; }, 1000)) << entry.what;
    }
}

TEST_F(X11Layer, APixelFormatIsSetOnceAndItsContextDrawsIntoTheWindow) {
    const HWND window = openWindow(0, 0, 64, 48);
    // The order from here on matters: the window's pixel format is set before a context is made
    // for it, and the context must be current before any gl call, including the glGet queries.
    const HDC deviceContext = GetDC(window);
    ASSERT_NE(deviceContext, nullptr);
    EXPECT_EQ(GetDC(window), deviceContext) << "the class keeps its own device context";
    const PIXELFORMATDESCRIPTOR request = programsRequest();
    const int format = ChoosePixelFormat(deviceContext, &request);
    ASSERT_GE(format, 1);
    EXPECT_TRUE(SetPixelFormat(deviceContext, format, &request));
    EXPECT_FALSE(SetPixelFormat(deviceContext, format, &request)) << "a window's format is set only once";

    const HGLRC context = wglCreateContext(deviceContext);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(wglMakeCurrent(deviceContext, context));
    GLint depthBits = 0;
    GLint redBits = 0;
    GLboolean doubleBuffered = GL_FALSE;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_RED_BITS, &redBits);
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_GE(depthBits, 16);
    EXPECT_EQ(redBits, 8);
    EXPECT_TRUE(doubleBuffered);

    ShowWindow(window, SW_SHOW);
    const Window xWindow = findWindowNamed(server.display(), "layer");
    // An X window's visual is fixed when it is created, so taking on the chosen format means a new
    // X window. The X window is therefore looked up by name only now, and the HWND and device
    // context from before stay in use.
    ASSERT_NE(xWindow, 0u) << "the re-created window is the one shown, behind the same handle";
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(server.display(), xWindow, &attributes));
    EXPECT_EQ(attributes.depth, 24) << "a 24-bit visual, not a 32-bit one with alpha";
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The clear went to the back buffer, so the red can reach the screen only through this swap.
    // It may arrive a little later, hence the polling of one pixel, read as red, green and blue
    // bytes.
    EXPECT_TRUE(SwapBuffers(deviceContext));
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::vector<unsigned char> pixel = readScreen(server.display(), Geometry{10, 10, 1, 1});
            return pixel.size() == 3 && pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 0;
        },
        2000));

    EXPECT_TRUE(wglDeleteContext(context)) << "a current context is released first";
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    EXPECT_FALSE(wglDeleteContext(context));
    EXPECT_EQ(ReleaseDC(window, deviceContext), 1);
    EXPECT_EQ(ReleaseDC(nullptr, deviceContext), 0);
    DestroyWindow(window);
    EXPECT_EQ(ReleaseDC(window, deviceContext), 0) << "gone with its window";
}

// A process may connect again, as these tests do one after another: the formats of the new
// connection are made from its own configs, not from those of the one that was closed.
TEST_F(X11Layer, AConnectionMadeAgainChoosesAmongItsOwnConfigs) {
    XServer later;
    ASSERT_NE(later.display(), nullptr);
    // The first round uses the connection SetUp made, the second a new connection to the other
    // server. Both go through the same steps, so a config kept from the closed connection would
    // show up in the second round as a failed format, context or picture.
    for (XServer* each : {&server, &later}) {
        SCOPED_TRACE(each->name());
        if (each == &later) {
            x11::closeDisplay();
            setenv("DISPLAY", later.name().c_str(), 1);
            ASSERT_TRUE(x11::openDisplay());
        }
        const HWND window = openWindow(0, 0, 64, 48);
        const HDC deviceContext = GetDC(window);
        const PIXELFORMATDESCRIPTOR request = programsRequest();
        ASSERT_TRUE(SetPixelFormat(deviceContext, ChoosePixelFormat(deviceContext, &request), &request));
        const HGLRC context = wglCreateContext(deviceContext);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(wglMakeCurrent(deviceContext, context));
        ShowWindow(window, SW_SHOW);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_TRUE(SwapBuffers(deviceContext));
        EXPECT_TRUE(waitUntil(
            [&] {
                const std::vector<unsigned char> pixel = readScreen(each->display(), Geometry{10, 10, 1, 1});
                return pixel.size() == 3 && pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 255;
            },
            2000));
        // Context, device context and window belong to the current connection, so they are given
        // up before the next round closes it.
        EXPECT_TRUE(wglDeleteContext(context));
        ReleaseDC(window, deviceContext);
        DestroyWindow(window);
        // The handles are dead already, and TearDown runs on yet another connection, so it must
        // not be given them again.
        opened.clear();
    }
    // The later server ends with this test: the fixture's own is connected again for its tear-down.
    x11::closeDisplay();
    setenv("DISPLAY", server.name().c_str(), 1);
    ASSERT_TRUE(x11::openDisplay());
}

TEST_F(X11Layer, PostedMessagesComeBeforeServerEventsAndTheQuitMessageLast) {
    const HWND window = openWindow(0, 0, 64, 48);
    MSG message;
    // Takes out whatever creating the window left in the queue, so that the order recorded below
    // holds only the messages this test causes.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "an empty queue answers at once";

    // Posted first on purpose: it must still come out last, after the posted message and the
    // server's event.
    PostQuitMessage(3);
    // A window manager's close request, as the X server delivers it.
    XEvent close = {};
    close.xclient.type = ClientMessage;
    close.xclient.window = x11::findWindow(window)->xWindow;
    close.xclient.message_type = XInternAtom(server.display(), "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(server.display(), "WM_DELETE_WINDOW", False));
    // With an empty event mask the X server delivers the event to the client that created the
    // window, which is the layer.
    XSendEvent(server.display(), close.xclient.window, False, NoEventMask, &close);
    XSync(server.display(), False);
    // Gives the close request time to reach the layer's connection before WM_USER is posted.
    // WM_USER coming out first then shows that posted messages have priority, not that they
    // arrived earlier.
    sleepFor(100);
    PostMessageA(window, WM_USER, 1, 2);

    std::vector<UINT> order;
    // The loop does not stop at WM_QUIT but goes on until the queue is empty, so the comparison
    // below also shows that WM_QUIT is handed out just once.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(message.message);
        if (message.message == WM_QUIT) {
            EXPECT_EQ(message.wParam, 3u);
        }
        DispatchMessageA(&message);
    }
    ASSERT_EQ(order, (std::vector<UINT>{WM_USER, WM_CLOSE, WM_QUIT}));
    EXPECT_TRUE(wasReceived(WM_USER)) << "dispatch runs the class's procedure";
    EXPECT_TRUE(wasReceived(WM_CLOSE));
    // recordingProcedure answers WM_CLOSE without calling DestroyWindow, so the close request
    // alone must not remove the window from the layer's table.
    EXPECT_NE(x11::findWindow(window), nullptr) << "a procedure that keeps the window keeps it";
    DestroyWindow(window);
}

TEST_F(X11Layer, KeysButtonsAndThePointerAreReadSystemWideWithoutAWindow) {
    Display* display = server.display();
    const struct {
        const char* keysym;
        int virtualKey;
    } keys[] = {{"Escape", VK_ESCAPE}, {"F1", VK_F1}, {"F3", VK_F3}, {"F5", VK_F5}, {"m", 'M'}};
    // No window is opened in this test, so the presses cannot reach the layer as input to a window
    // of its own. Each key must read 0 before its press and again after its release.
    for (const auto& key : keys) {
        EXPECT_EQ(GetAsyncKeyState(key.virtualKey), 0) << key.keysym;
        pressKey(display, key.keysym, true);
        EXPECT_TRUE(waitUntil([&] { return (GetAsyncKeyState(key.virtualKey) & 0x8000) != 0; }, 1000)) << key.keysym;
        pressKey(display, key.keysym, false);
        EXPECT_TRUE(waitUntil([&] { return GetAsyncKeyState(key.virtualKey) == 0; }, 1000)) << key.keysym;
    }
    const struct {
        unsigned int button;
        int virtualKey;
    } buttons[] = {{1, VK_LBUTTON}, {3, VK_RBUTTON}};
    // X numbers the buttons left 1, middle 2 and right 3, which is why the right button is 3 here.
    for (const auto& button : buttons) {
        XTestFakeButtonEvent(display, button.button, True, CurrentTime);
        XSync(display, False);
        EXPECT_TRUE(waitUntil([&] { return (GetAsyncKeyState(button.virtualKey) & 0x8000) != 0; }, 1000));
        XTestFakeButtonEvent(display, button.button, False, CurrentTime);
        XSync(display, False);
        EXPECT_TRUE(waitUntil([&] { return GetAsyncKeyState(button.virtualKey) == 0; }, 1000));
    }
    movePointer(display, 123, 456);
    POINT pointer = {};
    EXPECT_TRUE(waitUntil([&] { return GetCursorPos(&pointer) && pointer.x == 123 && pointer.y == 456; }, 1000));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    // ShowCursor changes a counter and returns its new value; the pointer is shown while that is 0
    // or more. The calls are balanced so that the counter is back at 0 for whatever test runs next
    // in this process.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
}

// Does without the X11Layer fixture because the monitor has to be defined before the layer
// connects, and SetUp connects first. It therefore cleans up by itself at the end.
TEST(X11LayerMonitors, PlatformCoordinatesStartAtThePrimaryMonitorsTopLeft) {
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    // A primary monitor of 1280x720 at (640, 360) of the 1920x1080 root.
    XRRMonitorInfo monitor = {};
    monitor.name = XInternAtom(display, "TARNIVE-PRIMARY", False);
    monitor.primary = True;
    monitor.automatic = False;
    monitor.x = 640;
    monitor.y = 360;
    monitor.width = 1280;
    monitor.height = 720;
    monitor.mwidth = 325;
    monitor.mheight = 183;
    // A monitor needs no physical output behind it, so the layout can be defined on Xvfb by its
    // rectangle alone.
    monitor.noutput = 0;
    XRRSetMonitor(display, DefaultRootWindow(display), &monitor);
    XSync(display, False);
    setenv("DISPLAY", server.name().c_str(), 1);
    platform_backend::select(&x11Backend);
    ASSERT_TRUE(x11::openDisplay());

    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 720);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = recordingProcedure;
    windowClass.lpszClassName = "OpenGL";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    const HWND window = CreateWindowExA(0, "OpenGL", "layer", WS_POPUP, 160, 60, 960, 600, nullptr, nullptr, nullptr,
                                        nullptr);
    ShowWindow(window, SW_SHOW);
    // The layer's coordinates count from the primary monitor's corner at 640,360, so 160,60
    // becomes 800,420 on the root. GetWindowRect must turn that back into 160,60, and below, the
    // pointer at 700,400 on the root reads as 60,40.
    EXPECT_EQ(rootGeometry(display, findWindowNamed(display, "layer")), (Geometry{800, 420, 960, 600}));
    RECT rect = {};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_TRUE(sameRect(rect, RECT{160, 60, 1120, 660}));
    movePointer(display, 700, 400);
    POINT pointer = {};
    EXPECT_TRUE(waitUntil([&] { return GetCursorPos(&pointer) && pointer.x == 60 && pointer.y == 40; }, 1000));
    DestroyWindow(window);
    // The class table outlives the connection. A class left behind would make the first
    // RegisterClassA of a later test in the same process return 0.
    UnregisterClassA("OpenGL", nullptr);
    x11::closeDisplay();
}
