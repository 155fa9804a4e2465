// The OpenGL 1.1 subset of the simulated desktop: the state the program sets, clears, and a pixel
// transfer with zoom and depth test into the back buffer of the window the context draws into.
// Every call without a current context does nothing.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/common/face.h"
#include "platform/sim/sim_state.h"

using namespace sim;

static GlContext* begin(const char* call) {
    face::enter(opGl);
    GlContext* context = currentGl();
    if (context == nullptr) {
        line("%s: no current context, nothing done", call);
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
        line("%s(0x%04x)", call, cap);
        if (bool* flag = capability(context->state, cap)) {
            *flag = enabled;
        }
    }
}

void GLAPIENTRY glEnable(GLenum cap) { setCapability("glEnable", cap, true); }

void GLAPIENTRY glDisable(GLenum cap) { setCapability("glDisable", cap, false); }

void GLAPIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (GlContext* context = begin("glViewport")) {
        line("glViewport(%d, %d, %d, %d)", x, y, width, height);
        context->state.viewport[0] = x;
        context->state.viewport[1] = y;
        context->state.viewport[2] = width;
        context->state.viewport[3] = height;
    }
}

void GLAPIENTRY glMatrixMode(GLenum mode) {
    if (GlContext* context = begin("glMatrixMode")) {
        line("glMatrixMode(0x%04x)", mode);
        context->matrixMode = mode;
    }
}

void GLAPIENTRY glLoadIdentity() {
    if (begin("glLoadIdentity")) {
        line("glLoadIdentity()");
    }
}

void GLAPIENTRY gluPerspective(GLdouble fieldOfView, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    if (GlContext* context = begin("gluPerspective")) {
        line("gluPerspective(%.17g, %.17g, %.17g, %.17g)", fieldOfView, aspect, zNear, zFar);
        context->state.perspective[0] = fieldOfView;
        context->state.perspective[1] = aspect;
        context->state.perspective[2] = zNear;
        context->state.perspective[3] = zFar;
        context->state.perspectiveCalls += 1;
    }
}

void GLAPIENTRY glShadeModel(GLenum mode) {
    if (GlContext* context = begin("glShadeModel")) {
        line("glShadeModel(0x%04x)", mode);
        context->state.shadeModel = mode;
    }
}

void GLAPIENTRY glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    if (GlContext* context = begin("glClearColor")) {
        line("glClearColor(%g, %g, %g, %g)", red, green, blue, alpha);
        const float values[4] = {red, green, blue, alpha};
        for (int index = 0; index < 4; ++index) {
            context->state.clearColor[index] = std::min(1.0f, std::max(0.0f, values[index]));
        }
    }
}

void GLAPIENTRY glClearDepth(GLclampd depth) {
    if (GlContext* context = begin("glClearDepth")) {
        line("glClearDepth(%g)", depth);
        context->state.clearDepth = std::min(1.0, std::max(0.0, depth));
    }
}

void GLAPIENTRY glDepthFunc(GLenum function) {
    if (GlContext* context = begin("glDepthFunc")) {
        line("glDepthFunc(0x%04x)", function);
        context->state.depthFunc = function;
    }
}

void GLAPIENTRY glHint(GLenum target, GLenum mode) {
    if (GlContext* context = begin("glHint")) {
        line("glHint(0x%04x, 0x%04x)", target, mode);
        if (target == GL_PERSPECTIVE_CORRECTION_HINT) {
            context->perspectiveHint = mode;
        }
    }
}

void GLAPIENTRY glLightfv(GLenum light, GLenum name, const GLfloat* values) {
    if (GlContext* context = begin("glLightfv")) {
        line("glLightfv(0x%04x, 0x%04x, %g, %g, %g, %g)", light, name, values[0], values[1], values[2], values[3]);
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
        line("glColor4f(%g, %g, %g, %g)", red, green, blue, alpha);
        context->colour[0] = red;
        context->colour[1] = green;
        context->colour[2] = blue;
        context->colour[3] = alpha;
    }
}

void GLAPIENTRY glBlendFunc(GLenum source, GLenum destination) {
    if (GlContext* context = begin("glBlendFunc")) {
        line("glBlendFunc(0x%04x, 0x%04x)", source, destination);
        context->blendSource = source;
        context->blendDestination = destination;
    }
}

void GLAPIENTRY glPixelZoom(GLfloat xFactor, GLfloat yFactor) {
    if (GlContext* context = begin("glPixelZoom")) {
        line("glPixelZoom(%g, %g)", xFactor, yFactor);
        context->state.zoomX = xFactor;
        context->state.zoomY = yFactor;
        context->state.zoomCalls += 1;
    }
}

static unsigned char colourByte(float component) {
    return static_cast<unsigned char>(std::lround(component * 255.0f));
}

// Every pixel of the buffer to the colour: one fill when the three bytes agree, as for black.
static void fillColour(std::vector<unsigned char>& buffer, const unsigned char rgb[3]) {
    if (buffer.empty()) {
        return;
    }
    if (rgb[0] == rgb[1] && rgb[1] == rgb[2]) {
        std::memset(buffer.data(), rgb[0], buffer.size());
        return;
    }
    for (size_t index = 0; index < buffer.size(); index += 3) {
        buffer[index] = rgb[0];
        buffer[index + 1] = rgb[1];
        buffer[index + 2] = rgb[2];
    }
}

void GLAPIENTRY glClear(GLbitfield mask) {
    GlContext* context = begin("glClear");
    if (context == nullptr) {
        return;
    }
    line("glClear(0x%04x)", mask);
    WindowRecord* window = currentTarget();
    if (window == nullptr) {
        return;
    }
    if (mask & GL_COLOR_BUFFER_BIT) {
        const unsigned char rgb[3] = {colourByte(context->state.clearColor[0]), colourByte(context->state.clearColor[1]),
                                      colourByte(context->state.clearColor[2])};
        fillColour(window->backBuffer, rgb);
    }
    if (mask & GL_DEPTH_BUFFER_BIT) {
        // Kept as one value until a draw covers only part of the buffer.
        window->depthUniform = true;
        window->uniformDepth = static_cast<float>(context->state.clearDepth);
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

// The raster position was never set: every fragment's window depth is 0.
static const float fragmentDepth = 0.0f;

// One zoomed source row, clipped to the window: the bytes of window columns [first, end). Kept
// between calls, so that no pass allocates.
struct ZoomedRow {
    std::vector<int> sourceColumn;     // the source column that covers each window column
    std::vector<unsigned char> bytes;  // bufferWidth pixels
    int first;
    int end;
    bool unzoomed;  // window column x shows source column x - first
};

static void placeColumns(ZoomedRow& zoomed, const WindowRecord& window, float zoomX, int width) {
    zoomed.sourceColumn.resize(static_cast<size_t>(window.bufferWidth));
    zoomed.bytes.resize(static_cast<size_t>(window.bufferWidth) * 3);
    zoomed.first = std::min(window.bufferWidth, std::max(0, zoomedStart(zoomX, 0)));
    zoomed.end = std::min(window.bufferWidth, std::max(0, zoomedStart(zoomX, width)));
    zoomed.unzoomed = true;
    int x = zoomed.first;
    for (int column = 0; column < width && x < zoomed.end; ++column) {
        const int columnEnd = std::min(zoomed.end, zoomedStart(zoomX, column + 1));
        for (; x < columnEnd; ++x) {
            zoomed.sourceColumn[static_cast<size_t>(x)] = column;
            zoomed.unzoomed = zoomed.unzoomed && x - zoomed.first == column;
        }
    }
}

static void zoomRow(ZoomedRow& zoomed, const unsigned char* row) {
    unsigned char* bytes = zoomed.bytes.data();
    if (zoomed.unzoomed) {
        std::memcpy(bytes + zoomed.first * 3, row, static_cast<size_t>(zoomed.end - zoomed.first) * 3);
        return;
    }
    const int* sourceColumn = zoomed.sourceColumn.data();
    for (int x = zoomed.first; x < zoomed.end; ++x) {
        const unsigned char* pixel = row + sourceColumn[x] * 3;
        bytes[x * 3] = pixel[0];
        bytes[x * 3 + 1] = pixel[1];
        bytes[x * 3 + 2] = pixel[2];
    }
}

// Window row y gets the zoomed row where the depth test lets each fragment through. While the
// depth buffer is uniform the test gives one answer for the whole row, so the row is copied.
static void writeZoomedRow(WindowRecord& window, const GlState& state, const ZoomedRow& zoomed, int y) {
    if (zoomed.first >= zoomed.end) {
        return;
    }
    const size_t rowStart = static_cast<size_t>(y) * static_cast<size_t>(window.bufferWidth);
    unsigned char* colour = &window.backBuffer[(rowStart + static_cast<size_t>(zoomed.first)) * 3];
    const unsigned char* source = &zoomed.bytes[static_cast<size_t>(zoomed.first) * 3];
    const int count = zoomed.end - zoomed.first;
    if (!state.depthTest) {
        std::memcpy(colour, source, static_cast<size_t>(count) * 3);
        return;
    }
    if (window.depthUniform) {
        if (depthPasses(state.depthFunc, fragmentDepth, window.uniformDepth)) {
            std::memcpy(colour, source, static_cast<size_t>(count) * 3);
        }
        return;
    }
    float* depth = &window.depthBuffer[rowStart + static_cast<size_t>(zoomed.first)];
    for (int x = 0; x < count; ++x) {
        if (depthPasses(state.depthFunc, fragmentDepth, depth[x])) {
            depth[x] = fragmentDepth;
            colour[x * 3] = source[x * 3];
            colour[x * 3 + 1] = source[x * 3 + 1];
            colour[x * 3 + 2] = source[x * 3 + 2];
        }
    }
}

// A uniform depth buffer holds one value for every pixel. A draw that passes the test and covers
// every pixel leaves it uniform at the fragments' depth; one that covers part of it needs every
// pixel's own value first.
static void prepareDepth(WindowRecord& window, const GlState& state, const ZoomedRow& zoomed, int yFirst, int yEnd) {
    if (!state.depthTest || !window.depthUniform || zoomed.first >= zoomed.end || yFirst >= yEnd ||
        !depthPasses(state.depthFunc, fragmentDepth, window.uniformDepth)) {
        return;
    }
    const bool coversAll = zoomed.first == 0 && zoomed.end == window.bufferWidth && yFirst == 0 &&
                           yEnd == window.bufferHeight;
    if (!coversAll) {
        window.depthBuffer.assign(static_cast<size_t>(window.bufferWidth) * static_cast<size_t>(window.bufferHeight),
                                  window.uniformDepth);
        window.depthUniform = false;
    }
}

static void noteDepthAfterDraw(WindowRecord& window, const GlState& state, const ZoomedRow& zoomed, int yFirst,
                               int yEnd) {
    if (state.depthTest && window.depthUniform && zoomed.first < zoomed.end && yFirst < yEnd &&
        depthPasses(state.depthFunc, fragmentDepth, window.uniformDepth)) {
        window.uniformDepth = fragmentDepth;
    }
}

void GLAPIENTRY glDrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels) {
    GlContext* context = begin("glDrawPixels");
    if (context == nullptr) {
        return;
    }
    line("glDrawPixels(%d, %d, 0x%04x, 0x%04x)", width, height, format, type);
    WindowRecord* window = currentTarget();
    // Only the form the program uses: bytes of red, green, blue, rows padded to 4 bytes; a
    // mirrored (negative) zoom is not drawn.
    if (window == nullptr || format != GL_RGB || type != GL_UNSIGNED_BYTE || width <= 0 || height <= 0 ||
        !(context->state.zoomX > 0.0f) || !(context->state.zoomY > 0.0f) || pixels == nullptr) {
        return;
    }
    static ZoomedRow zoomed;
    const GlState& state = context->state;
    const unsigned char* bytes = static_cast<const unsigned char*>(pixels);
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    const int drawnFirst = std::max(0, zoomedStart(state.zoomY, 0));
    const int drawnEnd = std::min(window->bufferHeight, zoomedStart(state.zoomY, height));
    placeColumns(zoomed, *window, state.zoomX, width);
    prepareDepth(*window, state, zoomed, drawnFirst, drawnEnd);
    for (int row = 0; row < height; ++row) {
        const int yFirst = std::max(0, zoomedStart(state.zoomY, row));
        const int yEnd = std::min(window->bufferHeight, zoomedStart(state.zoomY, row + 1));
        if (yFirst >= yEnd) {
            continue;
        }
        zoomRow(zoomed, bytes + static_cast<size_t>(row) * rowBytes);
        for (int y = yFirst; y < yEnd; ++y) {
            writeZoomedRow(*window, state, zoomed, y);
        }
    }
    noteDepthAfterDraw(*window, state, zoomed, drawnFirst, drawnEnd);
    notifyTransferStored(bytes, width, height);
}
