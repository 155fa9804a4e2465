// The OpenGL 1.1 subset of the simulated desktop: each call traced, its state change made by
// software_gl_context (shared with the desktop backends' software table), and the clears and the
// zoomed, depth-tested pixel transfer drawn by software_gl into the back buffer of the window the
// context draws into. Every call without a current context does nothing.
#include <GL/gl.h>
#include <GL/glu.h>

#include "platform/common/face.h"
#include "platform/common/software_gl.h"
#include "platform/common/software_gl_context.h"
#include "platform/sim/sim_state.h"

using namespace sim;

// The current context's state, after the call is counted; null (and a line) without one.
static software_gl::Context* begin(const char* call) {
    // Counted before the context is looked up, so a call that then does nothing still counts as
    // one.
    face::enter(opGl);
    GlContext* context = currentGl();
    if (context == nullptr) {
        line("%s: no current context, nothing done", call);
        return nullptr;
    }
    return &context->gl;
}

// The line is written before the state changes and for any capability, so the trace also shows
// those that setCapability ignores.
void GLAPIENTRY glEnable(GLenum cap) {
    if (software_gl::Context* context = begin("glEnable")) {
        line("glEnable(0x%04x)", cap);
        software_gl::setCapability(*context, cap, true);
    }
}

void GLAPIENTRY glDisable(GLenum cap) {
    if (software_gl::Context* context = begin("glDisable")) {
        line("glDisable(0x%04x)", cap);
        software_gl::setCapability(*context, cap, false);
    }
}

// Kept to be looked at only: the clear and the pixel transfer are handed the context's `drawing`
// part, and the viewport lies outside it.
void GLAPIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (software_gl::Context* context = begin("glViewport")) {
        line("glViewport(%d, %d, %d, %d)", x, y, width, height);
        software_gl::setViewport(*context, x, y, width, height);
    }
}

void GLAPIENTRY glMatrixMode(GLenum mode) {
    if (software_gl::Context* context = begin("glMatrixMode")) {
        line("glMatrixMode(0x%04x)", mode);
        software_gl::setMatrixMode(*context, mode);
    }
}

// No matrix is kept, so there is nothing to reset; begin's result only decides whether the line is
// written.
void GLAPIENTRY glLoadIdentity() {
    if (begin("glLoadIdentity")) {
        line("glLoadIdentity()");
    }
}

void GLAPIENTRY gluPerspective(GLdouble fieldOfView, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    if (software_gl::Context* context = begin("gluPerspective")) {
        line("gluPerspective(%.17g, %.17g, %.17g, %.17g)", fieldOfView, aspect, zNear, zFar);
        software_gl::notePerspective(*context, fieldOfView, aspect, zNear, zFar);
    }
}

void GLAPIENTRY glShadeModel(GLenum mode) {
    if (software_gl::Context* context = begin("glShadeModel")) {
        line("glShadeModel(0x%04x)", mode);
        software_gl::setShadeModel(*context, mode);
    }
}

// The trace has the components as passed, the state has them clamped: a red of 1.5 is traced as
// 1.5 and kept as 1.
void GLAPIENTRY glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    if (software_gl::Context* context = begin("glClearColor")) {
        line("glClearColor(%g, %g, %g, %g)", red, green, blue, alpha);
        software_gl::setClearColor(*context, red, green, blue, alpha);
    }
}

// As with the clear colour, the depth is traced as passed and clamped only when stored.
void GLAPIENTRY glClearDepth(GLclampd depth) {
    if (software_gl::Context* context = begin("glClearDepth")) {
        line("glClearDepth(%g)", depth);
        software_gl::setClearDepth(*context, depth);
    }
}

void GLAPIENTRY glDepthFunc(GLenum function) {
    if (software_gl::Context* context = begin("glDepthFunc")) {
        line("glDepthFunc(0x%04x)", function);
        software_gl::setDepthFunc(*context, function);
    }
}

void GLAPIENTRY glHint(GLenum target, GLenum mode) {
    if (software_gl::Context* context = begin("glHint")) {
        line("glHint(0x%04x, 0x%04x)", target, mode);
        software_gl::setHint(*context, target, mode);
    }
}

// With a current context, four floats are read for the trace before the light and name are looked
// at, so values must point at four even for a parameter that setLight ignores. Without a context
// the pointer is not touched.
void GLAPIENTRY glLightfv(GLenum light, GLenum name, const GLfloat* values) {
    if (software_gl::Context* context = begin("glLightfv")) {
        line("glLightfv(0x%04x, 0x%04x, %g, %g, %g, %g)", light, name, values[0], values[1], values[2], values[3]);
        software_gl::setLight(*context, light, name, values);
    }
}

// Has no effect on the frame: glDrawPixels takes its colours from the pixels passed, and this
// colour is outside the state the drawing reads.
void GLAPIENTRY glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    if (software_gl::Context* context = begin("glColor4f")) {
        line("glColor4f(%g, %g, %g, %g)", red, green, blue, alpha);
        software_gl::setColour(*context, red, green, blue, alpha);
    }
}

void GLAPIENTRY glBlendFunc(GLenum source, GLenum destination) {
    if (software_gl::Context* context = begin("glBlendFunc")) {
        line("glBlendFunc(0x%04x, 0x%04x)", source, destination);
        software_gl::setBlendFunc(*context, source, destination);
    }
}

// The factors stay in the context until the next call, so every later glDrawPixels uses the last
// pair set.
void GLAPIENTRY glPixelZoom(GLfloat xFactor, GLfloat yFactor) {
    if (software_gl::Context* context = begin("glPixelZoom")) {
        line("glPixelZoom(%g, %g)", xFactor, yFactor);
        software_gl::setPixelZoom(*context, xFactor, yFactor);
    }
}

// The mask is traced whole, whichever buffers it names. The clear is written into the back buffer
// at once, not kept pending as clearLazily would.
void GLAPIENTRY glClear(GLbitfield mask) {
    software_gl::Context* context = begin("glClear");
    if (context == nullptr) {
        return;
    }
    line("glClear(0x%04x)", mask);
    // A context can be current with no window to draw into; the call is then counted and traced,
    // and no pixel changes.
    if (WindowRecord* window = currentTarget()) {
        software_gl::clear(context->drawing, window->back, mask);
    }
}

// The size is that of the source, before zooming: a 320 x 200 frame at zoom 2 is traced as 320 x
// 200, though it covers 640 x 400 target pixels.
void GLAPIENTRY glDrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels) {
    software_gl::Context* context = begin("glDrawPixels");
    if (context == nullptr) {
        return;
    }
    line("glDrawPixels(%d, %d, 0x%04x, 0x%04x)", width, height, format, type);
    WindowRecord* window = currentTarget();
    // Reported only when there is a window and drawPixels returns true, and after the drawing, so
    // the back buffer already holds the frame by then. What is passed on is the caller's own
    // unzoomed pixels, not the back buffer's bytes.
    if (window != nullptr &&
        software_gl::drawPixels(context->drawing, window->back, width, height, format, type, pixels)) {
        notifyTransferStored(static_cast<const unsigned char*>(pixels), width, height);
    }
}
