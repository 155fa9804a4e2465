// The state changes of the program's GL subset, for every backend that keeps the state itself.
#include "platform/common/software_gl_context.h"

#include <GL/gl.h>

#include <algorithm>

namespace software_gl {

// Starts from zeroes and then sets what must differ. The drawing state has to come from
// initialState: a zoom left at 0 would make drawPixels refuse every transfer.
Context initialContext() {
    Context context = {};
    context.drawing = initialState();
    context.shadeModel = GL_SMOOTH;
    context.matrixMode = GL_MODELVIEW;
    return context;
}

// Points into the context itself, so setCapability writes the flag in place. Null stands for a
// capability that is not kept, and enabling or disabling it then changes nothing.
static bool* capabilityFlag(Context& context, unsigned capability) {
    switch (capability) {
        case GL_DEPTH_TEST: return &context.drawing.depthTest;
        case GL_TEXTURE_2D: return &context.texture2d;
        case GL_LIGHT1: return &context.light1;
        case GL_LIGHTING: return &context.lighting;
        case GL_BLEND: return &context.blend;
        default: return nullptr;
    }
}

void setCapability(Context& context, unsigned capability, bool enabled) {
    if (bool* flag = capabilityFlag(context, capability)) {
        *flag = enabled;
    }
}

void setViewport(Context& context, int x, int y, int width, int height) {
    context.viewport[0] = x;
    context.viewport[1] = y;
    context.viewport[2] = width;
    context.viewport[3] = height;
}

void setMatrixMode(Context& context, unsigned mode) { context.matrixMode = mode; }

// Builds no matrix: the latest arguments replace the earlier ones, and the counter tells how many
// calls there were.
void notePerspective(Context& context, double fieldOfView, double aspect, double zNear, double zFar) {
    context.perspective[0] = fieldOfView;
    context.perspective[1] = aspect;
    context.perspective[2] = zNear;
    context.perspective[3] = zFar;
    context.perspectiveCalls += 1;
}

void setShadeModel(Context& context, unsigned mode) { context.shadeModel = mode; }

void setClearColor(Context& context, float red, float green, float blue, float alpha) {
    const float values[4] = {red, green, blue, alpha};
    for (int index = 0; index < 4; ++index) {
        // colourByte relies on this range, since 1 becomes 255, the largest byte. A component of
        // 1.5 is kept as 1 and one of -0.2 as 0.
        context.drawing.clearColor[index] = std::min(1.0f, std::max(0.0f, values[index]));
    }
}

void setClearDepth(Context& context, double depth) { context.drawing.clearDepth = std::min(1.0, std::max(0.0, depth)); }

void setDepthFunc(Context& context, unsigned function) { context.drawing.depthFunc = function; }

void setHint(Context& context, unsigned target, unsigned mode) {
    if (target == GL_PERSPECTIVE_CORRECTION_HINT) {
        context.perspectiveHint = mode;
    }
}

void setLight(Context& context, unsigned light, unsigned name, const float* values) {
    // Any other name gives null and the call is dropped, as it is for a light other than
    // GL_LIGHT1.
    float* kept = name == GL_AMBIENT ? context.lightAmbient
                  : name == GL_DIFFUSE ? context.lightDiffuse
                  : name == GL_POSITION ? context.lightPosition : nullptr;
    if (light == GL_LIGHT1 && kept != nullptr && values != nullptr) {
        // Four floats are read for each of the three names, so the caller's array must hold four;
        // it may be reused after the call.
        std::copy(values, values + 4, kept);
    }
}

void setColour(Context& context, float red, float green, float blue, float alpha) {
    context.colour[0] = red;
    context.colour[1] = green;
    context.colour[2] = blue;
    context.colour[3] = alpha;
}

void setBlendFunc(Context& context, unsigned source, unsigned destination) {
    context.blendSource = source;
    context.blendDestination = destination;
}

// Kept as the program gave it, without the device scale. A zero or negative factor is stored too,
// and is turned down only when drawPixels runs. The counter rises even when the factors stay the
// same.
void setPixelZoom(Context& context, float xFactor, float yFactor) {
    context.drawing.zoomX = xFactor;
    context.drawing.zoomY = yFactor;
    context.zoomCalls += 1;
}

}  // namespace software_gl
