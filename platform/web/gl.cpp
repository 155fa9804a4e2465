// The OpenGL 1.1 subset the program calls, presented with WebGL: the state it sets, the clear, and
// the zoomed pixel transfer, which the page draws as one texture (NEAREST) on a quad from the
// window's lower-left corner, the never-set raster position. Calls without a current context, or
// whose canvas is gone, do nothing.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

#include "platform/common/face.h"
#include "platform/web/page.h"
#include "platform/web/web_layer.h"

using namespace web;

// Every call counts as the operation "gl", as the simulated desktop's do, so that a demo's gl
// failures happen here again.
static GlState* begin() {
    face::enter(fault_injection::opGl);
    return currentGlState();
}

void GLAPIENTRY glEnable(GLenum cap) {
    if (GlState* state = begin()) {
        state->depthTest = state->depthTest || cap == GL_DEPTH_TEST;
    }
}

void GLAPIENTRY glDisable(GLenum cap) {
    if (GlState* state = begin()) {
        state->depthTest = state->depthTest && cap != GL_DEPTH_TEST;
    }
}

// The view and the projection do not move a pixel transfer at the initial raster position, and the
// program draws nothing else: they are taken and kept by no one.
void GLAPIENTRY glViewport(GLint, GLint, GLsizei, GLsizei) { begin(); }
void GLAPIENTRY glMatrixMode(GLenum) { begin(); }
void GLAPIENTRY glLoadIdentity() { begin(); }
void GLAPIENTRY gluPerspective(GLdouble, GLdouble, GLdouble, GLdouble) { begin(); }
// Nor do shading, hints, lights, colour and blending, which stay disabled.
void GLAPIENTRY glShadeModel(GLenum) { begin(); }
void GLAPIENTRY glHint(GLenum, GLenum) { begin(); }
void GLAPIENTRY glLightfv(GLenum, GLenum, const GLfloat*) { begin(); }
void GLAPIENTRY glColor4f(GLfloat, GLfloat, GLfloat, GLfloat) { begin(); }
void GLAPIENTRY glBlendFunc(GLenum, GLenum) { begin(); }

void GLAPIENTRY glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    if (GlState* state = begin()) {
        const float values[4] = {red, green, blue, alpha};
        for (int index = 0; index < 4; ++index) {
            state->clearColor[index] = std::min(1.0f, std::max(0.0f, values[index]));
        }
    }
}

void GLAPIENTRY glClearDepth(GLclampd depth) {
    if (GlState* state = begin()) {
        state->clearDepth = std::min(1.0, std::max(0.0, depth));
    }
}

void GLAPIENTRY glDepthFunc(GLenum function) {
    if (GlState* state = begin()) {
        state->depthFunc = function;
    }
}

void GLAPIENTRY glPixelZoom(GLfloat xFactor, GLfloat yFactor) {
    if (GlState* state = begin()) {
        state->zoomX = xFactor;
        state->zoomY = yFactor;
    }
}

void GLAPIENTRY glClear(GLbitfield mask) {
    const GlState* state = begin();
    const int canvas = currentCanvas();
    if (state == nullptr || canvas == 0) {
        return;
    }
    tarnive_gl_clear(canvas, mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT), state->clearColor[0],
                     state->clearColor[1], state->clearColor[2], state->clearColor[3], state->clearDepth);
}

void GLAPIENTRY glDrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels) {
    const GlState* state = begin();
    const int canvas = currentCanvas();
    // Only the form the program uses: bytes of red, green, blue, rows padded to 4 bytes; a
    // mirrored (negative) zoom is not drawn.
    if (state == nullptr || canvas == 0 || format != GL_RGB || type != GL_UNSIGNED_BYTE || width <= 0 ||
        height <= 0 || !(state->zoomX > 0.0f) || !(state->zoomY > 0.0f) || pixels == nullptr) {
        return;
    }
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    tarnive_gl_draw_pixels(canvas, static_cast<const unsigned char*>(pixels), width, height, rowBytes, state->zoomX,
                           state->zoomY, state->depthTest ? 1 : 0, state->depthFunc);
}
