// The software table's entries: each a state change of the bound context, or a drawing into the
// bound target.
#include "platform/common/software_gl_calls.h"

#include "platform/common/software_gl_frame.h"

namespace software_gl_calls {

namespace {

// Shared by every entry of the table and set only through bind, setDeviceScale and unbind. Both
// pointers are borrowed, so their owner must rebind or unbind before either object goes away. A
// target is bound only together with a context.
software_gl::Context* boundContext = nullptr;
software_gl::Target* boundTarget = nullptr;
float boundScale = 1.0f;

void blendFunc(GLenum source, GLenum destination) {
    if (boundContext != nullptr) {
        software_gl::setBlendFunc(*boundContext, source, destination);
    }
}

void clear(GLbitfield mask) {
    if (boundContext != nullptr && boundTarget != nullptr) {
        software_gl::clearLazily(boundContext->drawing, *boundTarget, mask);
    }
}

void clearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    if (boundContext != nullptr) {
        software_gl::setClearColor(*boundContext, red, green, blue, alpha);
    }
}

void clearDepth(GLclampd depth) {
    if (boundContext != nullptr) {
        software_gl::setClearDepth(*boundContext, depth);
    }
}

void color4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    if (boundContext != nullptr) {
        software_gl::setColour(*boundContext, red, green, blue, alpha);
    }
}

void depthFunc(GLenum function) {
    if (boundContext != nullptr) {
        software_gl::setDepthFunc(*boundContext, function);
    }
}

void disable(GLenum capability) {
    if (boundContext != nullptr) {
        software_gl::setCapability(*boundContext, capability, false);
    }
}

// The program's zoom times the device scale, in single precision as the driver table multiplies it.
void drawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels) {
    if (boundContext == nullptr || boundTarget == nullptr) {
        return;
    }
    // A copy, so that the scale never reaches the context's own zoom: with a zoom of 2 and a scale
    // of 1.5 the transfer gets 3 while the context keeps 2. Scaling in place would give 4.5 at the
    // next draw.
    software_gl::State device = boundContext->drawing;
    device.zoomX = device.zoomX * boundScale;
    device.zoomY = device.zoomY * boundScale;
    software_gl::drawPixelsLazily(device, *boundTarget, width, height, format, type, pixels);
}

void enable(GLenum capability) {
    if (boundContext != nullptr) {
        software_gl::setCapability(*boundContext, capability, true);
    }
}

void hint(GLenum target, GLenum mode) {
    if (boundContext != nullptr) {
        software_gl::setHint(*boundContext, target, mode);
    }
}

void lightfv(GLenum light, GLenum name, const GLfloat* values) {
    if (boundContext != nullptr) {
        software_gl::setLight(*boundContext, light, name, values);
    }
}

// Nothing to record: the transfer starts at raster position 0 and reads no matrix. The entry
// exists so that the table has a function to call here.
void loadIdentity() {}

void matrixMode(GLenum mode) {
    if (boundContext != nullptr) {
        software_gl::setMatrixMode(*boundContext, mode);
    }
}

void pixelZoom(GLfloat xFactor, GLfloat yFactor) {
    if (boundContext != nullptr) {
        software_gl::setPixelZoom(*boundContext, xFactor, yFactor);
    }
}

void shadeModel(GLenum mode) {
    if (boundContext != nullptr) {
        software_gl::setShadeModel(*boundContext, mode);
    }
}

// Recorded only. The drawing clips to the target's own width and height, so a viewport neither
// moves nor crops it.
void viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (boundContext != nullptr) {
        software_gl::setViewport(*boundContext, x, y, width, height);
    }
}

void perspective(GLdouble fieldOfView, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    if (boundContext != nullptr) {
        software_gl::notePerspective(*boundContext, fieldOfView, aspect, zNear, zFar);
    }
}

// Filled by position, so the order must match GlCalls' members. Entries of the same signature,
// such as enable and disable or depthFunc and shadeModel, could change places without a compile
// error.
const GlCalls table = {blendFunc,  clear,     clearColor, clearDepth,   color4f,    depthFunc,
                       disable,    drawPixels, enable,    hint,         lightfv,    loadIdentity,
                       matrixMode, pixelZoom, shadeModel, viewport,     perspective};

}  // namespace

const GlCalls* calls() { return &table; }

// A null context drops the target as well, whatever was passed for it, so no entry can draw
// without state to draw from.
void bind(software_gl::Context* context, software_gl::Target* target, float deviceScale) {
    boundContext = context;
    boundTarget = context != nullptr ? target : nullptr;
    boundScale = deviceScale;
}

// Leaves the bound target pointer alone: it serves a target resized in the same object, while a
// different Target object needs bind.
void setDeviceScale(float deviceScale) { boundScale = deviceScale; }

void unbind() { bind(nullptr, nullptr, 1.0f); }

}  // namespace software_gl_calls
