// The program's GL names in the desktop program, each defined once: the call goes to the table
// the chosen backend gives for the current rendering context (the driver's, or the software
// one). The simulated desktop and the page define these names themselves and never link this.
#include <GL/gl.h>
#include <GL/glu.h>

#include "platform/common/face.h"

static const GlCalls& gl() { return *face::backend().glCalls(); }

void GLAPIENTRY glBlendFunc(GLenum source, GLenum destination) { gl().blendFunc(source, destination); }

void GLAPIENTRY glClear(GLbitfield mask) { gl().clear(mask); }

void GLAPIENTRY glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    gl().clearColor(red, green, blue, alpha);
}

void GLAPIENTRY glClearDepth(GLclampd depth) { gl().clearDepth(depth); }

void GLAPIENTRY glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    gl().color4f(red, green, blue, alpha);
}

void GLAPIENTRY glDepthFunc(GLenum function) { gl().depthFunc(function); }

void GLAPIENTRY glDisable(GLenum capability) { gl().disable(capability); }

void GLAPIENTRY glDrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels) {
    gl().drawPixels(width, height, format, type, pixels);
}

void GLAPIENTRY glEnable(GLenum capability) { gl().enable(capability); }

void GLAPIENTRY glHint(GLenum target, GLenum mode) { gl().hint(target, mode); }

void GLAPIENTRY glLightfv(GLenum light, GLenum name, const GLfloat* values) { gl().lightfv(light, name, values); }

void GLAPIENTRY glLoadIdentity() { gl().loadIdentity(); }

void GLAPIENTRY glMatrixMode(GLenum mode) { gl().matrixMode(mode); }

void GLAPIENTRY glPixelZoom(GLfloat xFactor, GLfloat yFactor) { gl().pixelZoom(xFactor, yFactor); }

void GLAPIENTRY glShadeModel(GLenum mode) { gl().shadeModel(mode); }

void GLAPIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height) { gl().viewport(x, y, width, height); }

void GLAPIENTRY gluPerspective(GLdouble fieldOfView, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    gl().perspective(fieldOfView, aspect, zNear, zFar);
}
