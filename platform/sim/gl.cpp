// The OpenGL 1.1 subset of the simulated desktop: the state the program sets, clears, and a pixel
// transfer with zoom and depth test into the back buffer of the window the context draws into.
// Every call without a current context does nothing.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "platform/sim/sim_state.h"

using namespace sim;

static GlContext* begin(const char* call) {
    enter(opGl);
    GlContext* context = currentGl();
    if (context == nullptr) {
        trace("%s: no current context, nothing done", call);
    }
    return context;
}

static bool* capability(GlState& state, GLenum cap) {
    switch (cap) {
        case GL_DEPTH_TEST: return &state.depthTest;
        case GL_TEXTURE_2D: return &state.texture2d;
        case GL_LIGHT1: return &state.light1;
        case GL_LIGHTING: return &state.lighting;
        case GL_BLEND: return &state.blend;
        default: return nullptr;
    }
}

static void setCapability(const char* call, GLenum cap, bool enabled) {
    if (GlContext* context = begin(call)) {
        trace("%s(0x%04x)", call, cap);
        if (bool* flag = capability(context->state, cap)) {
            *flag = enabled;
        }
    }
}

void GLAPIENTRY glEnable(GLenum cap) { setCapability("glEnable", cap, true); }

void GLAPIENTRY glDisable(GLenum cap) { setCapability("glDisable", cap, false); }

void GLAPIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (GlContext* context = begin("glViewport")) {
        trace("glViewport(%d, %d, %d, %d)", x, y, width, height);
        context->state.viewport[0] = x;
        context->state.viewport[1] = y;
        context->state.viewport[2] = width;
        context->state.viewport[3] = height;
    }
}

void GLAPIENTRY glMatrixMode(GLenum mode) {
    if (GlContext* context = begin("glMatrixMode")) {
        trace("glMatrixMode(0x%04x)", mode);
        context->matrixMode = mode;
    }
}

void GLAPIENTRY glLoadIdentity() {
    if (begin("glLoadIdentity")) {
        trace("glLoadIdentity()");
    }
}

void GLAPIENTRY gluPerspective(GLdouble fieldOfView, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    if (GlContext* context = begin("gluPerspective")) {
        trace("gluPerspective(%.17g, %.17g, %.17g, %.17g)", fieldOfView, aspect, zNear, zFar);
        context->state.perspective[0] = fieldOfView;
        context->state.perspective[1] = aspect;
        context->state.perspective[2] = zNear;
        context->state.perspective[3] = zFar;
        context->state.perspectiveCalls += 1;
    }
}

void GLAPIENTRY glShadeModel(GLenum mode) {
    if (GlContext* context = begin("glShadeModel")) {
        trace("glShadeModel(0x%04x)", mode);
        context->state.shadeModel = mode;
    }
}

void GLAPIENTRY glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    if (GlContext* context = begin("glClearColor")) {
        trace("glClearColor(%g, %g, %g, %g)", red, green, blue, alpha);
        const float values[4] = {red, green, blue, alpha};
        for (int index = 0; index < 4; ++index) {
            context->state.clearColor[index] = std::min(1.0f, std::max(0.0f, values[index]));
        }
    }
}

void GLAPIENTRY glClearDepth(GLclampd depth) {
    if (GlContext* context = begin("glClearDepth")) {
        trace("glClearDepth(%g)", depth);
        context->state.clearDepth = std::min(1.0, std::max(0.0, depth));
    }
}

void GLAPIENTRY glDepthFunc(GLenum function) {
    if (GlContext* context = begin("glDepthFunc")) {
        trace("glDepthFunc(0x%04x)", function);
        context->state.depthFunc = function;
    }
}

void GLAPIENTRY glHint(GLenum target, GLenum mode) {
    if (GlContext* context = begin("glHint")) {
        trace("glHint(0x%04x, 0x%04x)", target, mode);
        if (target == GL_PERSPECTIVE_CORRECTION_HINT) {
            context->perspectiveHint = mode;
        }
    }
}

void GLAPIENTRY glLightfv(GLenum light, GLenum name, const GLfloat* values) {
    if (GlContext* context = begin("glLightfv")) {
        trace("glLightfv(0x%04x, 0x%04x, %g, %g, %g, %g)", light, name, values[0], values[1], values[2], values[3]);
        float* target = name == GL_AMBIENT ? context->lightAmbient
                        : name == GL_DIFFUSE ? context->lightDiffuse
                        : name == GL_POSITION ? context->lightPosition : nullptr;
        if (light == GL_LIGHT1 && target != nullptr) {
            std::copy(values, values + 4, target);
        }
    }
}

void GLAPIENTRY glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    if (GlContext* context = begin("glColor4f")) {
        trace("glColor4f(%g, %g, %g, %g)", red, green, blue, alpha);
        context->colour[0] = red;
        context->colour[1] = green;
        context->colour[2] = blue;
        context->colour[3] = alpha;
    }
}

void GLAPIENTRY glBlendFunc(GLenum source, GLenum destination) {
    if (GlContext* context = begin("glBlendFunc")) {
        trace("glBlendFunc(0x%04x, 0x%04x)", source, destination);
        context->blendSource = source;
        context->blendDestination = destination;
    }
}

void GLAPIENTRY glPixelZoom(GLfloat xFactor, GLfloat yFactor) {
    if (GlContext* context = begin("glPixelZoom")) {
        trace("glPixelZoom(%g, %g)", xFactor, yFactor);
        context->state.zoomX = xFactor;
        context->state.zoomY = yFactor;
        context->state.zoomCalls += 1;
    }
}

static unsigned char colourByte(float component) {
    return static_cast<unsigned char>(std::lround(component * 255.0f));
}

void GLAPIENTRY glClear(GLbitfield mask) {
    GlContext* context = begin("glClear");
    if (context == nullptr) {
        return;
    }
    trace("glClear(0x%04x)", mask);
    WindowRecord* window = currentTarget();
    if (window == nullptr) {
        return;
    }
    if (mask & GL_COLOR_BUFFER_BIT) {
        const unsigned char rgb[3] = {colourByte(context->state.clearColor[0]), colourByte(context->state.clearColor[1]),
                                      colourByte(context->state.clearColor[2])};
        for (size_t index = 0; index < window->backBuffer.size(); index += 3) {
            window->backBuffer[index] = rgb[0];
            window->backBuffer[index + 1] = rgb[1];
            window->backBuffer[index + 2] = rgb[2];
        }
    }
    if (mask & GL_DEPTH_BUFFER_BIT) {
        std::fill(window->depthBuffer.begin(), window->depthBuffer.end(), static_cast<float>(context->state.clearDepth));
    }
}

static bool depthPasses(unsigned function, float fragment, float stored) {
    switch (function) {
        case GL_NEVER: return false;
        case GL_LESS: return fragment < stored;
        case GL_EQUAL: return fragment == stored;
        case GL_LEQUAL: return fragment <= stored;
        case GL_GREATER: return fragment > stored;
        case GL_NOTEQUAL: return fragment != stored;
        case GL_GEQUAL: return fragment >= stored;
        default: return true;
    }
}

// The window pixels whose centres lie in [zoom * index, zoom * (index + 1)) from the raster
// position at 0: the first and one past the last, as the zoomed pixel rectangle covers them.
static int zoomedStart(float zoom, int index) {
    return static_cast<int>(std::ceil(static_cast<double>(zoom) * index - 0.5));
}

static void writeFragment(WindowRecord& window, const GlState& state, int x, int y, const unsigned char* rgb) {
    const size_t pixel = static_cast<size_t>(y) * static_cast<size_t>(window.bufferWidth) + static_cast<size_t>(x);
    // The raster position was never set: its window depth is 0.
    const float fragmentDepth = 0.0f;
    if (state.depthTest) {
        if (!depthPasses(state.depthFunc, fragmentDepth, window.depthBuffer[pixel])) {
            return;
        }
        window.depthBuffer[pixel] = fragmentDepth;
    }
    window.backBuffer[pixel * 3] = rgb[0];
    window.backBuffer[pixel * 3 + 1] = rgb[1];
    window.backBuffer[pixel * 3 + 2] = rgb[2];
}

static void drawZoomedRow(WindowRecord& window, const GlState& state, const unsigned char* row, int width, int yFirst,
                          int yEnd) {
    for (int column = 0; column < width; ++column) {
        const int xFirst = std::max(0, zoomedStart(state.zoomX, column));
        const int xEnd = std::min(window.bufferWidth, zoomedStart(state.zoomX, column + 1));
        for (int y = yFirst; y < yEnd; ++y) {
            for (int x = xFirst; x < xEnd; ++x) {
                writeFragment(window, state, x, y, row + column * 3);
            }
        }
    }
}

void GLAPIENTRY glDrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels) {
    GlContext* context = begin("glDrawPixels");
    if (context == nullptr) {
        return;
    }
    trace("glDrawPixels(%d, %d, 0x%04x, 0x%04x)", width, height, format, type);
    WindowRecord* window = currentTarget();
    // Only the form the program uses: bytes of red, green, blue, rows padded to 4 bytes; a
    // mirrored (negative) zoom is not drawn.
    if (window == nullptr || format != GL_RGB || type != GL_UNSIGNED_BYTE || width <= 0 || height <= 0 ||
        !(context->state.zoomX > 0.0f) || !(context->state.zoomY > 0.0f) || pixels == nullptr) {
        return;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(pixels);
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    for (int row = 0; row < height; ++row) {
        const int yFirst = std::max(0, zoomedStart(context->state.zoomY, row));
        const int yEnd = std::min(window->bufferHeight, zoomedStart(context->state.zoomY, row + 1));
        if (yFirst < yEnd) {
            drawZoomedRow(*window, context->state, bytes + static_cast<size_t>(row) * rowBytes, width, yFirst, yEnd);
        }
    }
    notifyTransferStored(bytes, width, height);
}
