#include "platform/presentation.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "platform/window.h"
#include "raster/frame_buffer.h"

static const GLfloat lightAmbient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
static const GLfloat lightDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
static const GLfloat lightPosition[4] = {0.0f, 0.0f, 2.0f, 1.0f};

static bool isRefusedSystemCommand(WPARAM command) {
    return command == SC_SCREENSAVE || command == SC_MONITORPOWER;
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            return 0;
        case WM_SIZE:
            setupProjection(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_CLOSE:
            // A close request leaves the window open; it only queues a quit message.
            PostQuitMessage(0);
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
            return 0;
        case WM_SYSCOMMAND:
            // The screen saver does not start and the monitor is not powered down.
            if (isRefusedSystemCommand(wParam)) {
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void setupProjection(int width, int height) {
    if (height == 0) {
        height = 1;
    }
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The aspect is a single-precision quotient, widened; near is the float 0.1 widened.
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    gluPerspective(45.0, static_cast<double>(aspect), static_cast<double>(0.1f), 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

int prepareGl() { return 1; }

int setupGlState() {
    if (!prepareGl()) {
        return 0;
    }
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glLightfv(GL_LIGHT1, GL_AMBIENT, lightAmbient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, lightDiffuse);
    glLightfv(GL_LIGHT1, GL_POSITION, lightPosition);
    glEnable(GL_LIGHT1);
    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    return 1;
}

void presentFrame() {
    if (DisplayScale >= 1 && DisplayScale <= 5) {
        const GLfloat zoom = static_cast<GLfloat>(DisplayScale);
        glPixelZoom(zoom, zoom);
    }
    // Drawn at the never-set initial raster position: the lower-left corner of the client area.
    glDrawPixels(frameColumns, frameRows, GL_RGB, GL_UNSIGNED_BYTE, FrameBuffer);
    SwapBuffers(deviceContext);
}
