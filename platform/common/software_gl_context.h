// The whole state of a context of the program's GL subset, and what each of its calls changes:
// one copy for every backend that answers the GL names in memory (the simulated desktop with its
// trace, and the desktop backends' software table, software_gl_calls). The drawing itself, the
// clear and the pixel transfer, is software_gl's over the state's `drawing` part.
#pragma once

#include "platform/common/software_gl.h"

namespace software_gl {

struct Context {
    State drawing;  // what the clear and the pixel transfer read
    // The rest of the state the program sets, kept to be looked at.
    bool texture2d;
    bool light1;
    bool lighting;
    bool blend;
    unsigned shadeModel;
    int zoomCalls;
    int viewport[4];
    double perspective[4];  // field of view, aspect, near, far of the last gluPerspective
    int perspectiveCalls;
    unsigned matrixMode;
    unsigned blendSource;
    unsigned blendDestination;
    unsigned perspectiveHint;
    float colour[4];
    float lightAmbient[4];
    float lightDiffuse[4];
    float lightPosition[4];
};

Context initialContext();
// A new context: initialState's drawing, smooth shading, the modelview matrix, nothing enabled.

void setCapability(Context& context, unsigned capability, bool enabled);
// glEnable and glDisable of the capabilities kept; others change nothing.
void setViewport(Context& context, int x, int y, int width, int height);
void setMatrixMode(Context& context, unsigned mode);
void notePerspective(Context& context, double fieldOfView, double aspect, double zNear, double zFar);
void setShadeModel(Context& context, unsigned mode);
void setClearColor(Context& context, float red, float green, float blue, float alpha);
// Each component clamped to [0, 1], as GL clamps them.
void setClearDepth(Context& context, double depth);
// Clamped to [0, 1].
void setDepthFunc(Context& context, unsigned function);
void setHint(Context& context, unsigned target, unsigned mode);
void setLight(Context& context, unsigned light, unsigned name, const float* values);
// GL_LIGHT1's ambient, diffuse colour or position (4 values each); others change nothing.
void setColour(Context& context, float red, float green, float blue, float alpha);
void setBlendFunc(Context& context, unsigned source, unsigned destination);
void setPixelZoom(Context& context, float xFactor, float yFactor);

}  // namespace software_gl
