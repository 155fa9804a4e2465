// The X11 layer's two presenters, called directly on private Xvfbs: where GL is Mesa's software
// rasterizer (as on these machines) the context's GL is the software table and its frames are put
// as plain pixels, TARNIVE_PRESENT=gl keeps the driver's; both show the same picture on a 24-bit
// and a 16-bit screen, with MIT-SHM and without it (plain XPutImage).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/common/driver_gl.h"
#include "platform/common/software_gl_calls.h"
#include "platform/desktop_backends.h"
#include "platform/x11/x11_layer.h"
#include "tests/e2e/x_session.h"

namespace {

const int windowWidth = 160;
const int windowHeight = 120;
const int frameWidth = 40;
const int frameHeight = 30;
const int zoom = 3;

LRESULT CALLBACK quietProcedure(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Rows padded to 4 bytes, bottom row first, as the program hands frames over; every channel
// sweeps values that a 5- or 6-bit channel rounds both ways.
std::vector<unsigned char> testFrame() {
    const size_t rowBytes = (frameWidth * 3 + 3) / 4 * 4;
    std::vector<unsigned char> frame(rowBytes * frameHeight, 0);
    for (int row = 0; row < frameHeight; ++row) {
        for (int column = 0; column < frameWidth; ++column) {
            unsigned char* pixel = &frame[row * rowBytes + column * 3];
            pixel[0] = static_cast<unsigned char>(column * 255 / (frameWidth - 1));
            pixel[1] = static_cast<unsigned char>(row * 255 / (frameHeight - 1));
            pixel[2] = static_cast<unsigned char>((row * frameWidth + column) * 37);
        }
    }
    return frame;
}

struct Presented {
    const GlCalls* calls;
    std::vector<unsigned char> picture;  // the window's area read back, rows top first
};

// One window and context as the program makes them, one frame drawn through the backend's table
// (a clear, then the zoomed transfer) and swapped; the picture once it has reached the screen.
Presented presentOnce(const XServer& server, const char* presenter) {
    if (presenter != nullptr) {
        setenv("TARNIVE_PRESENT", presenter, 1);
    } else {
        unsetenv("TARNIVE_PRESENT");
    }
    setenv("DISPLAY", server.name().c_str(), 1);
    platform_backend::select(&x11Backend);
    Presented presented = {nullptr, {}};
    EXPECT_TRUE(x11::openDisplay());
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = quietProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "Presenter";
    RegisterClassA(&windowClass);
    const HWND window = CreateWindowExA(WS_EX_APPWINDOW, "Presenter", "presenter", WS_POPUP, 0, 0, windowWidth,
                                        windowHeight, nullptr, nullptr, windowClass.hInstance, nullptr);
    const HDC deviceContext = GetDC(window);
    PIXELFORMATDESCRIPTOR request = {};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 16;
    request.cDepthBits = 16;
    EXPECT_TRUE(SetPixelFormat(deviceContext, ChoosePixelFormat(deviceContext, &request), &request));
    const HGLRC context = wglCreateContext(deviceContext);
    EXPECT_NE(context, nullptr);
    EXPECT_TRUE(wglMakeCurrent(deviceContext, context));
    ShowWindow(window, SW_SHOW);
    presented.calls = x11Backend.glCalls();
    const std::vector<unsigned char> frame = testFrame();
    const GlCalls& gl = *presented.calls;
    gl.clearColor(0.2f, 0.4f, 0.6f, 0.5f);
    gl.clearDepth(1.0);
    gl.enable(GL_DEPTH_TEST);
    gl.depthFunc(GL_LEQUAL);
    gl.viewport(0, 0, windowWidth, windowHeight);
    // Two frames, as the program draws every pass: the second passes the depth test left by the first.
    for (int pass = 0; pass < 2; ++pass) {
        gl.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.pixelZoom(static_cast<GLfloat>(zoom), static_cast<GLfloat>(zoom));
        gl.drawPixels(frameWidth, frameHeight, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
        EXPECT_TRUE(SwapBuffers(deviceContext));
    }
    const Geometry area = {0, 0, windowWidth, windowHeight};
    const std::vector<unsigned char> cleared = {0, 0, 0};
    // The corner beyond the frame shows the clear colour once the frame is there.
    waitUntil(
        [&] {
            presented.picture = readScreen(server.display(), area);
            return presented.picture.size() == static_cast<size_t>(windowWidth * windowHeight * 3) &&
                   presented.picture[(windowWidth - 1) * 3 + 2] != 0;
        },
        3000);
    sleepFor(100);
    presented.picture = readScreen(server.display(), area);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    ReleaseDC(window, deviceContext);
    DestroyWindow(window);
    UnregisterClassA("Presenter", GetModuleHandleA(nullptr));
    x11::closeDisplay();
    unsetenv("TARNIVE_PRESENT");
    return presented;
}

// What GL draws on a 24-bit screen: the zoomed frame at the bottom-left corner over the clear colour.
std::vector<unsigned char> expectedAtDepth24() {
    const std::vector<unsigned char> frame = testFrame();
    const size_t rowBytes = (frameWidth * 3 + 3) / 4 * 4;
    std::vector<unsigned char> picture;
    for (int y = 0; y < windowHeight; ++y) {
        const int glRow = windowHeight - 1 - y;
        for (int x = 0; x < windowWidth; ++x) {
            if (x < frameWidth * zoom && glRow < frameHeight * zoom) {
                const unsigned char* pixel = &frame[(glRow / zoom) * rowBytes + (x / zoom) * 3];
                picture.insert(picture.end(), pixel, pixel + 3);
            } else {
                picture.insert(picture.end(), {51, 102, 153});
            }
        }
    }
    return picture;
}

struct ServerCase {
    const char* name;
    std::vector<std::string> arguments;
    bool depth24;
};

TEST(X11Presenters, SoftwareGlIsPresentedAsPixelsAndBothPresentersShowTheSamePicture) {
    const ServerCase cases[] = {
        {"24-bit screen", {}, true},
        {"24-bit screen without MIT-SHM", {"-extension", "MIT-SHM"}, true},
        {"16-bit screen", {"-screen", "0", "1920x1080x16"}, false},
    };
    for (const ServerCase& serverCase : cases) {
        SCOPED_TRACE(serverCase.name);
        XServer server(serverCase.arguments);
        ASSERT_NE(server.display(), nullptr);
        const Presented automatic = presentOnce(server, nullptr);
        const Presented pixels = presentOnce(server, "pixels");
        const Presented gl = presentOnce(server, "gl");
        EXPECT_EQ(automatic.calls, software_gl_calls::calls()) << "Mesa's software GL here: pixels by default";
        EXPECT_EQ(pixels.calls, software_gl_calls::calls());
        EXPECT_EQ(gl.calls, driver_gl::calls());
        ASSERT_FALSE(gl.picture.empty());
        EXPECT_TRUE(pixels.picture == gl.picture) << "the plain pixels differ from GL's picture";
        EXPECT_TRUE(automatic.picture == gl.picture);
        if (serverCase.depth24) {
            EXPECT_TRUE(gl.picture == expectedAtDepth24()) << "GL's own picture is the zoomed frame";
        }
    }
}

}  // namespace
