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

// What a target's colour buffer holds that is not yet written into it (software_gl_frame.h).
enum class Pending { none, clear, zoom };

// Where the drawing lands: a colour and a depth buffer of width x height pixels.
struct Target {
    // RGB, row 0 at the bottom, as GL keeps it; written out from what is pending when it is read,
    // so reading a const target may write it.
    mutable std::vector<unsigned char> colour;
    std::vector<float> depth;           // every pixel's own depth, once depthUniform is false
    bool depthUniform;                  // every depth value is uniformDepth, as after a clear
    float uniformDepth;
    int width;
    int height;
    // The colour buffer as it stands, kept lazily: a clear's colour, or a source zoomed by a whole
    // factor that covers every pixel.
    mutable Pending pending = Pending::none;
    unsigned char pendingClear[3] = {0, 0, 0};
    std::vector<unsigned char> source;  // RGB rows padded to 4 bytes, as they were drawn
    int sourceWidth = 0;
    int sourceHeight = 0;
    int zoom = 0;
};

void sizeTarget(Target& target, int width, int height);
// Black colour and a uniform depth of 1 for width x height pixels; a size below 0 counts as 0.

void clear(const State& state, Target& target, unsigned mask);
// Fills what the mask's GL_COLOR_BUFFER_BIT and GL_DEPTH_BUFFER_BIT name with the clear values.

unsigned char colourByte(float component);
// A clear colour's component in [0, 1] as the byte the colour buffer holds.

void fillColour(std::vector<unsigned char>& buffer, const unsigned char rgb[3]);
// Every RGB pixel of the buffer to the colour.

bool depthPasses(unsigned function, float fragment, float stored);
// GL's depth test of a fragment's depth against the stored one.

bool drawPixels(const State& state, Target& target, int width, int height, unsigned format, unsigned type,
                const void* pixels);
// The transfer of width x height pixels at the raster position (0, 0), depth 0, zoomed and
// depth-tested; only GL_RGB of GL_UNSIGNED_BYTE with rows padded to 4 bytes at a positive zoom is
// drawn. False, with nothing drawn, for any other form. What is pending is written out first.

}  // namespace software_gl
