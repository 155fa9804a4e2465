// The driver's entry points from libOpenGL (the vendor-neutral dispatch, which follows whichever
// GLX or EGL context is current) and libGLU, opened by name: the program's own definitions of the
// same names would answer a lookup in the default namespace.
#include "platform/common/driver_gl.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/common/software_gl.h"

namespace driver_gl {

namespace {

typedef const GLubyte* (*GetString)(GLenum name);

GlCalls driverTable = {};
// A copy of driverTable with three entries replaced, filled at the first scaledCalls.
GlCalls scaledTable = {};
GetString getString = nullptr;
bool looked = false;

float deviceScale = 1.0f;
bool viewportGiven = false;
// Kept in the program's own units, before scaling, so a new scale starts from the exact values and
// rounding does not add up.
GLint lastViewport[4] = {0, 0, 0, 0};
bool zoomGiven = false;
GLfloat lastZoom[2] = {1.0f, 1.0f};

template <typename Entry>
void lookUp(void* library, const char* name, Entry* entry, Entry missing) {
    void* found = library != nullptr ? dlsym(library, name) : nullptr;
    *entry = found != nullptr ? reinterpret_cast<Entry>(found) : missing;
}

void lookUpAll() {
    if (looked) {
        return;
    }
    looked = true;
    void* gl = dlopen("libOpenGL.so.0", RTLD_NOW | RTLD_LOCAL);
    if (gl == nullptr) {
        gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
    }
    void* glu = dlopen("libGLU.so.1", RTLD_NOW | RTLD_LOCAL);
    GlCalls& t = driverTable;
    lookUp(gl, "glBlendFunc", &t.blendFunc, +[](GLenum, GLenum) {});
    lookUp(gl, "glClear", &t.clear, +[](GLbitfield) {});
    lookUp(gl, "glClearColor", &t.clearColor, +[](GLclampf, GLclampf, GLclampf, GLclampf) {});
    lookUp(gl, "glClearDepth", &t.clearDepth, +[](GLclampd) {});
    lookUp(gl, "glColor4f", &t.color4f, +[](GLfloat, GLfloat, GLfloat, GLfloat) {});
    lookUp(gl, "glDepthFunc", &t.depthFunc, +[](GLenum) {});
    lookUp(gl, "glDisable", &t.disable, +[](GLenum) {});
    lookUp(gl, "glDrawPixels", &t.drawPixels, +[](GLsizei, GLsizei, GLenum, GLenum, const GLvoid*) {});
    lookUp(gl, "glEnable", &t.enable, +[](GLenum) {});
    lookUp(gl, "glHint", &t.hint, +[](GLenum, GLenum) {});
    lookUp(gl, "glLightfv", &t.lightfv, +[](GLenum, GLenum, const GLfloat*) {});
    lookUp(gl, "glLoadIdentity", &t.loadIdentity, +[]() {});
    lookUp(gl, "glMatrixMode", &t.matrixMode, +[](GLenum) {});
    lookUp(gl, "glPixelZoom", &t.pixelZoom, +[](GLfloat, GLfloat) {});
    lookUp(gl, "glShadeModel", &t.shadeModel, +[](GLenum) {});
    lookUp(gl, "glViewport", &t.viewport, +[](GLint, GLint, GLsizei, GLsizei) {});
    lookUp(glu, "gluPerspective", &t.perspective, +[](GLdouble, GLdouble, GLdouble, GLdouble) {});
    lookUp(gl, "glGetString", &getString, +[](GLenum) -> const GLubyte* { return nullptr; });
}

// Halves round away from zero: 3 at a scale of 1.5 is 4.5 and becomes 5.
GLint scaled(GLint value) { return static_cast<GLint>(std::lround(static_cast<double>(value) * deviceScale)); }

void scaledViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    lastViewport[0] = x;
    lastViewport[1] = y;
    lastViewport[2] = width;
    lastViewport[3] = height;
    viewportGiven = true;
    driverTable.viewport(scaled(x), scaled(y), scaled(width), scaled(height));
}

// In single precision, as the software table multiplies it, so both draw the same blocks.
void scaledPixelZoom(GLfloat xFactor, GLfloat yFactor) {
    lastZoom[0] = xFactor;
    lastZoom[1] = yFactor;
    zoomGiven = true;
    driverTable.pixelZoom(xFactor * deviceScale, yFactor * deviceScale);
}

// At a fractional device zoom the edges of the zoomed pixels fall on device pixel centres (every
// other one at 4.5), which Mesa's rasterizer splits unevenly from row to row. The frame is then
// enlarged here, by software_gl's rule (the same blocks as the software table's), and drawn
// unzoomed.
void scaledDrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels) {
    const GLfloat zoomX = lastZoom[0] * deviceScale;
    const GLfloat zoomY = lastZoom[1] * deviceScale;
    // Whole zooms go straight to the driver, which already has them from scaledPixelZoom: 4 at a
    // scale of 1.5 is 6. A zoom of 3 gives 4.5 and takes the longer way below.
    if (zoomX == std::floor(zoomX) && zoomY == std::floor(zoomY)) {
        driverTable.drawPixels(width, height, format, type, pixels);
        return;
    }
    // Both buffers outlive the call, so frames of an unchanged size reuse their memory.
    static software_gl::Target enlarged;
    static std::vector<unsigned char> rows;
    software_gl::State state = software_gl::initialState();
    state.zoomX = zoomX;
    state.zoomY = zoomY;
    // Counts the device pixels whose centres lie before the zoomed image's far edge. At 4.5, a
    // width of 3 ends at 13.5; the centre at 13.5 itself is left out, which gives 13 pixels.
    const int enlargedWidth = static_cast<int>(std::ceil(static_cast<double>(zoomX) * width - 0.5));
    const int enlargedHeight = static_cast<int>(std::ceil(static_cast<double>(zoomY) * height - 0.5));
    if (enlarged.width != enlargedWidth || enlarged.height != enlargedHeight) {
        software_gl::sizeTarget(enlarged, enlargedWidth, enlargedHeight);
    }
    // When the software path does not take the image, the driver draws the original, its
    // fractional zoom still being set.
    if (!software_gl::drawPixels(state, enlarged, width, height, format, type, pixels)) {
        driverTable.drawPixels(width, height, format, type, pixels);
        return;
    }
    // Rows padded to 4 bytes, as the unpack alignment the program leaves reads them.
    const size_t packed = static_cast<size_t>(enlargedWidth) * 3;
    // 13 pixels take 39 bytes, padded to 40.
    const size_t padded = (packed + 3) / 4 * 4;
    rows.resize(padded * static_cast<size_t>(enlargedHeight));
    for (int row = 0; row < enlargedHeight; ++row) {
        std::memcpy(&rows[padded * static_cast<size_t>(row)], &enlarged.colour[packed * static_cast<size_t>(row)], packed);
    }
    // The driver is called directly, since scaledPixelZoom would overwrite lastZoom with 1. The
    // scaled zoom is put back after the draw, because later draws of whole zooms rely on the
    // driver holding it.
    driverTable.pixelZoom(1.0f, 1.0f);
    driverTable.drawPixels(enlargedWidth, enlargedHeight, format, type, rows.data());
    driverTable.pixelZoom(zoomX, zoomY);
}

}  // namespace

const GlCalls* calls() {
    lookUpAll();
    return &driverTable;
}

const GlCalls* scaledCalls() {
    lookUpAll();
    // A null viewport means not filled yet: lookUpAll leaves no entry it looks up null.
    if (scaledTable.viewport == nullptr) {
        scaledTable = driverTable;
        scaledTable.viewport = scaledViewport;
        scaledTable.pixelZoom = scaledPixelZoom;
        scaledTable.drawPixels = scaledDrawPixels;
    }
    return &scaledTable;
}

void setDeviceScale(float scale) {
    lookUpAll();
    if (scale == deviceScale) {
        return;
    }
    deviceScale = scale;
    // Only what the program has already set is sent again, under the new scale; before that the
    // driver keeps its own defaults. These are GL calls, so the context they are meant for must be
    // current.
    if (viewportGiven) {
        scaledViewport(lastViewport[0], lastViewport[1], lastViewport[2], lastViewport[3]);
    }
    if (zoomGiven) {
        scaledPixelZoom(lastZoom[0], lastZoom[1]);
    }
}

const char* renderer() {
    lookUpAll();
    const GLubyte* name = getString(GL_RENDERER);
    return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

// Searches for a part of the name, since Mesa's renderer strings carry more than the rasterizer's
// name, such as the LLVM version after llvmpipe.
bool softwareRasterizer(const char* rendererName) {
    return std::strstr(rendererName, "llvmpipe") != nullptr || std::strstr(rendererName, "softpipe") != nullptr ||
           std::strstr(rendererName, "swrast") != nullptr;
}

// The value must match exactly, case included: unset, empty or "GL" all give automatic.
Presenter presenterAsked() {
    const char* value = std::getenv("TARNIVE_PRESENT");
    if (value != nullptr && std::strcmp(value, "pixels") == 0) {
        return Presenter::pixels;
    }
    if (value != nullptr && std::strcmp(value, "gl") == 0) {
        return Presenter::gl;
    }
    return Presenter::automatic;
}

}  // namespace driver_gl
