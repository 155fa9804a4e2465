// The clear and the zoomed, depth-tested pixel transfer of the program's GL subset, in memory.
#include "platform/common/software_gl.h"

#include "platform/common/software_gl_frame.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace software_gl {

State initialState() {
    State state = {};
    state.clearDepth = 1.0;
    state.depthFunc = GL_LESS;
    state.zoomX = 1.0f;
    state.zoomY = 1.0f;
    return state;
}

void sizeTarget(Target& target, int width, int height) {
    target.width = width > 0 ? width : 0;
    target.height = height > 0 ? height : 0;
    target.colour.assign(static_cast<size_t>(target.width) * static_cast<size_t>(target.height) * 3, 0);
    // The depth buffer is one value until a draw covers part of it.
    target.depth = std::vector<float>();
    target.depthUniform = true;
    target.uniformDepth = 1.0f;
    target.pending = Pending::none;
}

unsigned char colourByte(float component) {
    return static_cast<unsigned char>(std::lround(component * 255.0f));
}

// Every pixel of the buffer to the colour: one fill when the three bytes agree, as for black.
void fillColour(std::vector<unsigned char>& buffer, const unsigned char rgb[3]) {
    if (buffer.empty()) {
        return;
    }
    if (rgb[0] == rgb[1] && rgb[1] == rgb[2]) {
        std::memset(buffer.data(), rgb[0], buffer.size());
        return;
    }
    for (size_t index = 0; index < buffer.size(); index += 3) {
        buffer[index] = rgb[0];
        buffer[index + 1] = rgb[1];
        buffer[index + 2] = rgb[2];
    }
}

void clear(const State& state, Target& target, unsigned mask) {
    if (mask & GL_COLOR_BUFFER_BIT) {
        const unsigned char rgb[3] = {colourByte(state.clearColor[0]), colourByte(state.clearColor[1]),
                                      colourByte(state.clearColor[2])};
        // Written over whatever was pending.
        target.pending = Pending::none;
        fillColour(target.colour, rgb);
    }
    if (mask & GL_DEPTH_BUFFER_BIT) {
        // Kept as one value until a draw covers only part of the buffer.
        target.depthUniform = true;
        target.uniformDepth = static_cast<float>(state.clearDepth);
    }
}

bool depthPasses(unsigned function, float fragment, float stored) {
    switch (function) {
        case GL_NEVER: return false;
        case GL_LESS: return fragment < stored;
        case GL_EQUAL: return fragment == stored;
        case GL_LEQUAL: return fragment <= stored;
        case GL_GREATER: return fragment > stored;
        case GL_NOTEQUAL: return fragment != stored;
        case GL_GEQUAL: return fragment >= stored;
        default: return true;
    }
}

// The target pixels whose centres lie in [zoom * index, zoom * (index + 1)) from the raster
// position at 0: the first and one past the last, as the zoomed pixel rectangle covers them.
static int zoomedStart(float zoom, int index) {
    return static_cast<int>(std::ceil(static_cast<double>(zoom) * index - 0.5));
}

// The raster position was never set: every fragment's window depth is 0.
static const float fragmentDepth = 0.0f;

// One zoomed source row, clipped to the target: the bytes of target columns [first, end). Kept
// between calls, so that no pass allocates.
struct ZoomedRow {
    std::vector<int> sourceColumn;     // the source column that covers each target column
    std::vector<unsigned char> bytes;  // target.width pixels
    int first;
    int end;
    bool unzoomed;  // target column x shows source column x - first
};

static void placeColumns(ZoomedRow& zoomed, const Target& target, float zoomX, int width) {
    zoomed.sourceColumn.resize(static_cast<size_t>(target.width));
    zoomed.bytes.resize(static_cast<size_t>(target.width) * 3);
    zoomed.first = std::min(target.width, std::max(0, zoomedStart(zoomX, 0)));
    zoomed.end = std::min(target.width, std::max(0, zoomedStart(zoomX, width)));
    zoomed.unzoomed = true;
    int x = zoomed.first;
    for (int column = 0; column < width && x < zoomed.end; ++column) {
        const int columnEnd = std::min(zoomed.end, zoomedStart(zoomX, column + 1));
        for (; x < columnEnd; ++x) {
            zoomed.sourceColumn[static_cast<size_t>(x)] = column;
            zoomed.unzoomed = zoomed.unzoomed && x - zoomed.first == column;
        }
    }
}

static void zoomRow(ZoomedRow& zoomed, const unsigned char* row) {
    unsigned char* bytes = zoomed.bytes.data();
    if (zoomed.unzoomed) {
        std::memcpy(bytes + zoomed.first * 3, row, static_cast<size_t>(zoomed.end - zoomed.first) * 3);
        return;
    }
    const int* sourceColumn = zoomed.sourceColumn.data();
    for (int x = zoomed.first; x < zoomed.end; ++x) {
        const unsigned char* pixel = row + sourceColumn[x] * 3;
        bytes[x * 3] = pixel[0];
        bytes[x * 3 + 1] = pixel[1];
        bytes[x * 3 + 2] = pixel[2];
    }
}

// Target row y gets the zoomed row where the depth test lets each fragment through. While the
// depth buffer is uniform the test gives one answer for the whole row, so the row is copied.
static void writeZoomedRow(Target& target, const State& state, const ZoomedRow& zoomed, int y) {
    if (zoomed.first >= zoomed.end) {
        return;
    }
    const size_t rowStart = static_cast<size_t>(y) * static_cast<size_t>(target.width);
    unsigned char* colour = &target.colour[(rowStart + static_cast<size_t>(zoomed.first)) * 3];
    const unsigned char* source = &zoomed.bytes[static_cast<size_t>(zoomed.first) * 3];
    const int count = zoomed.end - zoomed.first;
    if (!state.depthTest) {
        std::memcpy(colour, source, static_cast<size_t>(count) * 3);
        return;
    }
    if (target.depthUniform) {
        if (depthPasses(state.depthFunc, fragmentDepth, target.uniformDepth)) {
            std::memcpy(colour, source, static_cast<size_t>(count) * 3);
        }
        return;
    }
    float* depth = &target.depth[rowStart + static_cast<size_t>(zoomed.first)];
    for (int x = 0; x < count; ++x) {
        if (depthPasses(state.depthFunc, fragmentDepth, depth[x])) {
            depth[x] = fragmentDepth;
            colour[x * 3] = source[x * 3];
            colour[x * 3 + 1] = source[x * 3 + 1];
            colour[x * 3 + 2] = source[x * 3 + 2];
        }
    }
}

// A uniform depth buffer holds one value for every pixel. A draw that passes the test and covers
// every pixel leaves it uniform at the fragments' depth; one that covers part of it needs every
// pixel's own value first.
static void prepareDepth(Target& target, const State& state, const ZoomedRow& zoomed, int yFirst, int yEnd) {
    if (!state.depthTest || !target.depthUniform || zoomed.first >= zoomed.end || yFirst >= yEnd ||
        !depthPasses(state.depthFunc, fragmentDepth, target.uniformDepth)) {
        return;
    }
    const bool coversAll = zoomed.first == 0 && zoomed.end == target.width && yFirst == 0 && yEnd == target.height;
    if (!coversAll) {
        target.depth.assign(static_cast<size_t>(target.width) * static_cast<size_t>(target.height),
                            target.uniformDepth);
        target.depthUniform = false;
    }
}

static void noteDepthAfterDraw(Target& target, const State& state, const ZoomedRow& zoomed, int yFirst, int yEnd) {
    if (state.depthTest && target.depthUniform && zoomed.first < zoomed.end && yFirst < yEnd &&
        depthPasses(state.depthFunc, fragmentDepth, target.uniformDepth)) {
        target.uniformDepth = fragmentDepth;
    }
}

bool drawPixels(const State& state, Target& target, int width, int height, unsigned format, unsigned type,
                const void* pixels) {
    // Only the form the program uses: bytes of red, green, blue, rows padded to 4 bytes; a
    // mirrored (negative) zoom is not drawn.
    if (format != GL_RGB || type != GL_UNSIGNED_BYTE || width <= 0 || height <= 0 || !(state.zoomX > 0.0f) ||
        !(state.zoomY > 0.0f) || pixels == nullptr) {
        return false;
    }
    materialise(target);
    static ZoomedRow zoomed;
    const unsigned char* bytes = static_cast<const unsigned char*>(pixels);
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    const int drawnFirst = std::max(0, zoomedStart(state.zoomY, 0));
    const int drawnEnd = std::min(target.height, zoomedStart(state.zoomY, height));
    placeColumns(zoomed, target, state.zoomX, width);
    prepareDepth(target, state, zoomed, drawnFirst, drawnEnd);
    for (int row = 0; row < height; ++row) {
        const int yFirst = std::max(0, zoomedStart(state.zoomY, row));
        const int yEnd = std::min(target.height, zoomedStart(state.zoomY, row + 1));
        if (yFirst >= yEnd) {
            continue;
        }
        zoomRow(zoomed, bytes + static_cast<size_t>(row) * rowBytes);
        for (int y = yFirst; y < yEnd; ++y) {
            writeZoomedRow(target, state, zoomed, y);
        }
    }
    noteDepthAfterDraw(target, state, zoomed, drawnFirst, drawnEnd);
    return true;
}

}  // namespace software_gl
