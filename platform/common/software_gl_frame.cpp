// The lazily kept clear and whole-target zoom, and their writing out.
#include "platform/common/software_gl_frame.h"

#include <GL/gl.h>

#include <cstring>

namespace software_gl {

namespace {

// Past this zoom a frame is drawn directly: the tests of cover stay far from int overflow.
const int largestKeptZoom = 1024;

// The zoom as a whole number, or 0 if it is not one (or not the same across and up).
int wholeZoom(const State& state) {
    if (!(state.zoomX == state.zoomY) || !(state.zoomX >= 1.0f) || !(state.zoomX <= largestKeptZoom)) {
        return 0;
    }
    const int zoom = static_cast<int>(state.zoomX);
    return static_cast<float>(zoom) == state.zoomX ? zoom : 0;
}

// With a uniform depth buffer the test has one answer for every fragment, all at depth 0.
bool passesEverywhere(const State& state, const Target& target) {
    return !state.depthTest || (target.depthUniform && depthPasses(state.depthFunc, 0.0f, target.uniformDepth));
}

bool keepable(const State& state, const Target& target, int width, int height, unsigned format, unsigned type,
              const void* pixels) {
    const int zoom = wholeZoom(state);
    return target.pending == Pending::clear && format == GL_RGB && type == GL_UNSIGNED_BYTE && pixels != nullptr &&
           width > 0 && height > 0 && zoom > 0 && target.width > 0 && target.height > 0 &&
           static_cast<long long>(width) * zoom >= target.width &&
           static_cast<long long>(height) * zoom >= target.height && passesEverywhere(state, target);
}

}  // namespace

void clearLazily(const State& state, Target& target, unsigned mask) {
    if (mask & GL_COLOR_BUFFER_BIT) {
        target.pending = Pending::clear;
        target.pendingClear[0] = colourByte(state.clearColor[0]);
        target.pendingClear[1] = colourByte(state.clearColor[1]);
        target.pendingClear[2] = colourByte(state.clearColor[2]);
    }
    clear(state, target, mask & ~static_cast<unsigned>(GL_COLOR_BUFFER_BIT));
}

bool drawPixelsLazily(const State& state, Target& target, int width, int height, unsigned format, unsigned type,
                      const void* pixels) {
    if (!keepable(state, target, width, height, format, type, pixels)) {
        return drawPixels(state, target, width, height, format, type, pixels);
    }
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    const unsigned char* bytes = static_cast<const unsigned char*>(pixels);
    target.source.assign(bytes, bytes + rowBytes * static_cast<size_t>(height));
    target.sourceWidth = width;
    target.sourceHeight = height;
    target.zoom = wholeZoom(state);
    target.pending = Pending::zoom;
    // A draw that passes everywhere leaves the depth buffer uniform at the fragments' depth.
    if (state.depthTest) {
        target.uniformDepth = 0.0f;
    }
    return true;
}

bool zoomedSource(const Target& target, ZoomedSource& frame) {
    if (target.pending != Pending::zoom) {
        return false;
    }
    frame.rows = target.source.data();
    frame.rowBytes = (static_cast<size_t>(target.sourceWidth) * 3 + 3) / 4 * 4;
    frame.width = target.sourceWidth;
    frame.height = target.sourceHeight;
    frame.zoom = target.zoom;
    return true;
}

void zoomRow(const ZoomedSource& frame, int y, int width, unsigned char* rgb) {
    const unsigned char* row = frame.rows + static_cast<size_t>(y / frame.zoom) * frame.rowBytes;
    for (int x = 0; x < width; ++x) {
        std::memcpy(rgb + static_cast<size_t>(x) * 3, row + static_cast<size_t>(x / frame.zoom) * 3, 3);
    }
}

void materialise(const Target& target) {
    ZoomedSource frame;
    const bool zoomed = zoomedSource(target, frame);
    const Pending pending = target.pending;
    target.pending = Pending::none;
    if (pending == Pending::clear) {
        fillColour(target.colour, target.pendingClear);
        return;
    }
    if (!zoomed || target.colour.empty()) {
        return;
    }
    // Zoomed rows repeat zoom times: each is made once and copied.
    const size_t rowBytes = static_cast<size_t>(target.width) * 3;
    for (int y = 0; y < target.height; ++y) {
        unsigned char* row = &target.colour[static_cast<size_t>(y) * rowBytes];
        if (y % frame.zoom != 0) {
            std::memcpy(row, row - rowBytes, rowBytes);
            continue;
        }
        zoomRow(frame, y, target.width, row);
    }
}

const unsigned char* colourOf(const Target& target) {
    materialise(target);
    return target.colour.data();
}

}  // namespace software_gl
