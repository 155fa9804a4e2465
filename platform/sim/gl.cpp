// The OpenGL 1.1 subset of the simulated desktop: the state the program sets, clears, and a pixel
// transfer with zoom and depth test into the back buffer of the window the context draws into,
// drawn by software_gl. Every call without a current context does nothing.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

#include "platform/common/face.h"
#include "platform/common/software_gl.h"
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

static bool* capability(GlContext& context, GLenum cap) {
    switch (cap) {
        case GL_DEPTH_TEST: return &context.drawing.depthTest;
        case GL_TEXTURE_2D: return &context.texture2d;
        case GL_LIGHT1: return &context.light1;
        case GL_LIGHTING: return &context.lighting;
        case GL_BLEND: return &context.blend;
        default: return nullptr;
    }
}

static void setCapability(const char* call, GLenum cap, bool enabled) {
    if (GlContext* context = begin(call)) {
        line("%s(0x%04x)", call, cap);
        if (bool* flag = capability(*context, cap)) {
            *flag = enabled;
        }
    }
}

void GLAPIENTRY glEnable(GLenum cap) { setCapability("glEnable", cap, true); }

void GLAPIENTRY glDisable(GLenum cap) { setCapability("glDisable", cap, false); }

void GLAPIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (GlContext* context = begin("glViewport")) {
        line("glViewport(%d, %d, %d, %d)", x, y, width, height);
        context->viewport[0] = x;
        context->viewport[1] = y;
        context->viewport[2] = width;
        context->viewport[3] = height;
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
        context->perspective[0] = fieldOfView;
        context->perspective[1] = aspect;
        context->perspective[2] = zNear;
        context->perspective[3] = zFar;
        context->perspectiveCalls += 1;
    }
}

void GLAPIENTRY glShadeModel(GLenum mode) {
    if (GlContext* context = begin("glShadeModel")) {
        line("glShadeModel(0x%04x)", mode);
        context->shadeModel = mode;
    }
}

void GLAPIENTRY glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    if (GlContext* context = begin("glClearColor")) {
        line("glClearColor(%g, %g, %g, %g)", red, green, blue, alpha);
        const float values[4] = {red, green, blue, alpha};
        for (int index = 0; index < 4; ++index) {
            context->drawing.clearColor[index] = std::min(1.0f, std::max(0.0f, values[index]));
        }
    }
}

void GLAPIENTRY glClearDepth(GLclampd depth) {
    if (GlContext* context = begin("glClearDepth")) {
        line("glClearDepth(%g)", depth);
        context->drawing.clearDepth = std::min(1.0, std::max(0.0, depth));
    }
}

void GLAPIENTRY glDepthFunc(GLenum function) {
    if (GlContext* context = begin("glDepthFunc")) {
        line("glDepthFunc(0x%04x)", function);
        context->drawing.depthFunc = function;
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
        context->drawing.zoomX = xFactor;
        context->drawing.zoomY = yFactor;
        context->zoomCalls += 1;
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
    software_gl::clear(context->drawing, window->back, mask);
}

void GLAPIENTRY glDrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels) {
    GlContext* context = begin("glDrawPixels");
    if (context == nullptr) {
        return;
    }
    line("glDrawPixels(%d, %d, 0x%04x, 0x%04x)", width, height, format, type);
    WindowRecord* window = currentTarget();
    if (window != nullptr &&
        software_gl::drawPixels(context->drawing, window->back, width, height, format, type, pixels)) {
        notifyTransferStored(static_cast<const unsigned char*>(pixels), width, height);
    }
}
