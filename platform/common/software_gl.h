// The drawing of the program's OpenGL 1.1 subset in memory, bit for bit the same on every backend
// that has no GL of the system's: a clear, and a pixel transfer with zoom and depth test, into a
// target of RGB bytes and depths. The GL names themselves are defined by the backend that needs
// them (its trace, its contexts), which keeps a State per context and calls these.
#pragma once

#include <vector>

namespace software_gl {

// What the drawing reads of a context's state. The values are GL's (GL_LESS and so on).
struct State {
    float clearColor[4];  // each in [0, 1], as glClearColor clamps them
    double clearDepth;    // in [0, 1], as glClearDepth clamps it
    bool depthTest;
    unsigned depthFunc;
    float zoomX;
    float zoomY;
};

State initialState();
// The state of a new context: clear to black and depth 1, no depth test, GL_LESS, zoom 1.

// Where the drawing lands: a colour and a depth buffer of width x height pixels.
struct Target {
    std::vector<unsigned char> colour;  // RGB, row 0 at the bottom, as GL keeps it
    std::vector<float> depth;           // every pixel's own depth, once depthUniform is false
    bool depthUniform;                  // every depth value is uniformDepth, as after a clear
    float uniformDepth;
    int width;
    int height;
};

void sizeTarget(Target& target, int width, int height);
// Black colour and a uniform depth of 1 for width x height pixels; a size below 0 counts as 0.

void clear(const State& state, Target& target, unsigned mask);
// Fills what the mask's GL_COLOR_BUFFER_BIT and GL_DEPTH_BUFFER_BIT name with the clear values.

bool drawPixels(const State& state, Target& target, int width, int height, unsigned format, unsigned type,
                const void* pixels);
// The transfer of width x height pixels at the raster position (0, 0), depth 0, zoomed and
// depth-tested; only GL_RGB of GL_UNSIGNED_BYTE with rows padded to 4 bytes at a positive zoom is
// drawn. False, with nothing drawn, for any other form.

}  // namespace software_gl
