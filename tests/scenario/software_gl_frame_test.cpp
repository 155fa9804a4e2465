// The lazily kept frame against the direct drawing: for a table of clears and draws, the colour
// buffer read from the lazy target is byte for byte the directly drawn one, its depth the same,
// and the frame is kept as a zoomed source exactly where a whole zoom covers every pixel and the
// depth test lets every fragment through.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "platform/common/software_gl.h"
#include "platform/common/software_gl_frame.h"

namespace {

using software_gl::State;
using software_gl::Target;

// Every source pixel distinct, rows padded to 4 bytes with a byte that must never show.
std::vector<unsigned char> sourceOf(int width, int height, int seed) {
    // The row length is rounded up to a multiple of 4: 5 pixels take 15 bytes and get a stride of
    // 16, while 20 pixels take 60 and need no padding.
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    std::vector<unsigned char> bytes(rowBytes * static_cast<size_t>(height), 0xEE);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            unsigned char* pixel = &bytes[static_cast<size_t>(row) * rowBytes + static_cast<size_t>(column) * 3];
            // The casts keep the low byte of each sum, so a large seed simply wraps: with seed 90
            // the green of row 0 is 270, stored as 14. Red follows the column and green the row,
            // so a transposed or shifted pixel shows up as a different value.
            pixel[0] = static_cast<unsigned char>(column * 7 + seed);
            pixel[1] = static_cast<unsigned char>(row * 11 + seed * 3);
            pixel[2] = static_cast<unsigned char>(column * row + seed * 5 + 1);
        }
    }
    return bytes;
}

// One call: 'C' glClear of colour and depth, 'c' of colour only, 'D' of depth only, 'P' the
// case's draw, 'p' a draw of another source at zoom 1 (a second, partial one).
struct FrameCase {
    const char* name;
    int targetWidth;
    int targetHeight;
    int sourceWidth;
    int sourceHeight;
    float zoomX;
    float zoomY;
    // Red, green and blue only; the fourth component stays at its initial value.
    float clearColour[3];
    bool depthTest;
    unsigned depthFunc;
    double clearDepth;
    // Performed from left to right, so the order of the letters is part of the case: "CPD" keeps
    // its frame, "DP" does not.
    const char* calls;
    bool kept;  // whether the frame stays a zoomed source
};

// Fragments arrive at depth 0, which decides the depth cases: against a cleared 1, GL_LESS passes,
// and against a cleared 0 it fails. Cover is source size times zoom against target size: 3 x 2 at
// zoom 3 gives 9 x 6 and covers 7 x 5, while 10 x 7 at zoom 3 gives 30 x 21 and leaves part of 40
// x 30 bare. A new case needs its kept flag worked out from both.
const FrameCase frameCases[] = {
    {"zoom 1", 20, 15, 20, 15, 1, 1, {0, 0, 0}, true, GL_LESS, 1, "CP", true},
    {"zoom 2", 40, 30, 20, 15, 2, 2, {0, 0, 0}, true, GL_LESS, 1, "CP", true},
    {"zoom 3 grey clear", 30, 21, 10, 7, 3, 3, {0.5f, 0.5f, 0.5f}, true, GL_LESS, 1, "CP", true},
    {"zoom 4 coloured clear", 44, 32, 11, 8, 4, 4, {0.25f, 0.5f, 1}, true, GL_LESS, 1, "CP", true},
    {"zoom 5 no depth test", 35, 25, 7, 5, 5, 5, {1, 0, 0.3f}, false, GL_LESS, 1, "CP", true},
    {"odd width, rows padded", 15, 9, 5, 3, 3, 3, {0, 1, 0}, true, GL_LEQUAL, 0, "CP", true},
    {"zoom past the target's edges", 7, 5, 3, 2, 3, 3, {0.1f, 0.2f, 0.3f}, true, GL_LESS, 1, "CP", true},
    {"colour clear only", 20, 10, 10, 5, 2, 2, {0.7f, 0.7f, 0.1f}, false, GL_LESS, 1, "cP", true},
    {"depth cleared after the draw", 20, 10, 10, 5, 2, 2, {0.7f, 0.7f, 0.1f}, true, GL_LESS, 1, "CPD", true},
    {"always", 12, 12, 4, 4, 3, 3, {0, 0, 1}, true, GL_ALWAYS, 0, "CP", true},
    {"not equal", 12, 12, 4, 4, 3, 3, {0, 0, 1}, true, GL_NOTEQUAL, 1, "CP", true},
    {"less fails at depth 0", 12, 12, 4, 4, 3, 3, {0, 0.4f, 1}, true, GL_LESS, 0, "CP", false},
    {"greater fails", 12, 12, 4, 4, 3, 3, {0.9f, 0.4f, 0}, true, GL_GREATER, 1, "CP", false},
    {"never", 12, 12, 4, 4, 3, 3, {0.9f, 0.4f, 0}, true, GL_NEVER, 1, "CP", false},
    {"equal fails", 12, 12, 4, 4, 3, 3, {0.9f, 0.4f, 0}, true, GL_EQUAL, 1, "CP", false},
    {"partial cover", 40, 30, 10, 7, 3, 3, {0.3f, 0.3f, 0.9f}, true, GL_LESS, 1, "CP", false},
    {"partial cover up only", 30, 30, 10, 7, 3, 3, {0.3f, 0.3f, 0.9f}, false, GL_LESS, 1, "CP", false},
    {"fractional zoom", 25, 18, 10, 7, 2.5f, 2.5f, {0.6f, 0, 0.6f}, true, GL_LESS, 1, "CP", false},
    {"fractional zoom covering", 15, 10, 10, 7, 1.5f, 1.5f, {0.6f, 0, 0.6f}, true, GL_LESS, 1, "CP", false},
    {"zoom across and up differ", 20, 21, 10, 7, 2, 3, {0.6f, 0, 0.6f}, true, GL_LESS, 1, "CP", false},
    {"no clear before", 20, 14, 10, 7, 2, 2, {0.6f, 0, 0.6f}, false, GL_LESS, 1, "P", false},
    {"depth clear only before", 20, 14, 10, 7, 2, 2, {0.6f, 0, 0.6f}, true, GL_LESS, 1, "DP", false},
    {"two draws, no depth test", 20, 14, 10, 7, 2, 2, {0.2f, 0.8f, 0.6f}, false, GL_LESS, 1, "CPp", false},
    {"two draws, the second fails", 20, 14, 10, 7, 2, 2, {0.2f, 0.8f, 0.6f}, true, GL_LESS, 1, "CPp", false},
    {"two draws, the second passes", 20, 14, 10, 7, 2, 2, {0.2f, 0.8f, 0.6f}, true, GL_LEQUAL, 1, "CPp", false},
    {"a second whole draw", 20, 14, 10, 7, 2, 2, {0.2f, 0.8f, 0.6f}, false, GL_LESS, 1, "CPP", false},
    {"a second frame", 20, 14, 10, 7, 2, 2, {0.2f, 0.8f, 0.6f}, true, GL_LESS, 1, "CPCP", true},
    {"a clear after the draw", 20, 14, 10, 7, 2, 2, {0.2f, 0.8f, 0.6f}, true, GL_LESS, 1, "CPc", false},
    {"a clear alone", 20, 14, 10, 7, 2, 2, {0.2f, 0.8f, 0.6f}, true, GL_LESS, 1, "C", false},
};

// Everything the case does not set comes from the initial state, so a row of the table describes
// only what differs from it.
State stateOf(const FrameCase& frameCase) {
    State state = software_gl::initialState();
    state.clearColor[0] = frameCase.clearColour[0];
    state.clearColor[1] = frameCase.clearColour[1];
    state.clearColor[2] = frameCase.clearColour[2];
    state.clearDepth = frameCase.clearDepth;
    state.depthTest = frameCase.depthTest;
    state.depthFunc = frameCase.depthFunc;
    state.zoomX = frameCase.zoomX;
    state.zoomY = frameCase.zoomY;
    return state;
}

// The case's calls on the target, lazily or directly.
void run(const FrameCase& frameCase, Target& target, bool lazily) {
    const State state = stateOf(frameCase);
    // The second source is drawn with the case's own depth settings and only the zoom replaced.
    // That is what separates the two-draw cases: the first draw stored 0, so the second fails
    // under GL_LESS and passes under GL_LEQUAL.
    State unzoomed = state;
    unzoomed.zoomX = 1;
    unzoomed.zoomY = 1;
    // Both sources end with this function, while the tests read the target after it has returned.
    // A lazily kept frame therefore must not depend on this memory still being there.
    const std::vector<unsigned char> source = sourceOf(frameCase.sourceWidth, frameCase.sourceHeight, 3);
    const std::vector<unsigned char> second = sourceOf(5, 4, 90);
    // Sizing comes before the calls because the draws need the target's dimensions, and it starts
    // the target from black at a depth of 1.
    software_gl::sizeTarget(target, frameCase.targetWidth, frameCase.targetHeight);
    for (const char* call = frameCase.calls; *call != '\0'; ++call) {
        // A letter for a draw gives a mask of 0 and falls through to the drawing below; no clear
        // in the table has an empty mask, so 0 can serve as the sign.
        const unsigned mask = *call == 'C' ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT
                              : *call == 'c' ? GL_COLOR_BUFFER_BIT
                              : *call == 'D' ? GL_DEPTH_BUFFER_BIT : 0;
        if (mask != 0) {
            lazily ? software_gl::clearLazily(state, target, mask) : software_gl::clear(state, target, mask);
            continue;
        }
        // Any letter that is neither a clear nor 'P' is drawn as 'p', so a mistyped call in the
        // table would not be reported here.
        const bool first = *call == 'P';
        const State& drawn = first ? state : unzoomed;
        const std::vector<unsigned char>& bytes = first ? source : second;
        const int width = first ? frameCase.sourceWidth : 5;
        const int height = first ? frameCase.sourceHeight : 4;
        // Both ways must report the transfer as taken, even where the depth test rejects each
        // fragment, as in the "never" case: the result tells whether the transfer was accepted,
        // not whether it changed a pixel.
        if (lazily) {
            EXPECT_TRUE(software_gl::drawPixelsLazily(drawn, target, width, height, GL_RGB, GL_UNSIGNED_BYTE,
                                                      bytes.data()));
        } else {
            EXPECT_TRUE(software_gl::drawPixels(drawn, target, width, height, GL_RGB, GL_UNSIGNED_BYTE, bytes.data()));
        }
    }
}

// The direct target is the reference. Each case gets two fresh targets, so nothing pending from
// one row of the table can reach the next.
TEST(SoftwareGlFrame, TheLazyFrameReadsAsTheDirectDrawingByteForByte) {
    for (const FrameCase& frameCase : frameCases) {
        Target direct;
        Target lazy;
        run(frameCase, direct, false);
        run(frameCase, lazy, true);
        software_gl::ZoomedSource frame;
        // This has to be asked before the colour is read, because colourOf ends the keeping of the
        // frame.
        EXPECT_EQ(software_gl::zoomedSource(lazy, frame), frameCase.kept) << frameCase.name;
        // The read comes before the use of lazy.colour on the next line, so that the size and the
        // bytes compared are those of the written-out buffer.
        const unsigned char* colour = software_gl::colourOf(lazy);
        EXPECT_EQ(std::vector<unsigned char>(colour, colour + lazy.colour.size()), direct.colour) << frameCase.name;
        // The depth must match in its form as well as its values: the uniform flag, the single
        // value and the per-pixel vector are compared separately, so equal depths stored in
        // different ways would fail.
        EXPECT_EQ(lazy.depthUniform, direct.depthUniform) << frameCase.name;
        EXPECT_EQ(lazy.uniformDepth, direct.uniformDepth) << frameCase.name;
        EXPECT_EQ(lazy.depth, direct.depth) << frameCase.name;
        // Once read, the frame is written out and no longer kept.
        EXPECT_FALSE(software_gl::zoomedSource(lazy, frame)) << frameCase.name;
    }
}

// Here the kept frame is examined without colourOf being called on the lazy target, as that would
// write it out. Its rows are enlarged one at a time and held against the directly drawn buffer.
TEST(SoftwareGlFrame, AKeptFrameIsItsSourceRowsAndZoomAndEachZoomedRowIsTheDrawnOne) {
    for (const FrameCase& frameCase : frameCases) {
        if (!frameCase.kept) {
            continue;
        }
        Target direct;
        Target lazy;
        run(frameCase, direct, false);
        run(frameCase, lazy, true);
        software_gl::ZoomedSource frame;
        // An assertion rather than an expectation, since the fields and rows below mean nothing
        // unless a frame was filled in.
        ASSERT_TRUE(software_gl::zoomedSource(lazy, frame)) << frameCase.name;
        EXPECT_EQ(frame.width, frameCase.sourceWidth) << frameCase.name;
        EXPECT_EQ(frame.height, frameCase.sourceHeight) << frameCase.name;
        // The cast loses nothing, because the kept cases all have whole zooms that are equal
        // across and up.
        EXPECT_EQ(frame.zoom, static_cast<int>(frameCase.zoomX)) << frameCase.name;
        // The stride includes the padding of the source rows: 10 pixels give 30 bytes and a stride
        // of 32.
        EXPECT_EQ(frame.rowBytes, (static_cast<size_t>(frameCase.sourceWidth) * 3 + 3) / 4 * 4) << frameCase.name;
        // Target rows are packed without padding, unlike the source rows, so row y begins at
        // rowBytes * y in the direct buffer.
        const size_t rowBytes = static_cast<size_t>(lazy.width) * 3;
        std::vector<unsigned char> row(rowBytes);
        for (int y = 0; y < lazy.height; ++y) {
            // The target's width bounds the row, not the source's width times the zoom: in the
            // case that runs past the edges, 3 pixels at zoom 3 would give 9, but the buffer holds
            // 7.
            software_gl::zoomRow(frame, y, lazy.width, row.data());
            EXPECT_EQ(row, std::vector<unsigned char>(direct.colour.begin() + static_cast<long>(rowBytes * y),
                                                      direct.colour.begin() + static_cast<long>(rowBytes * (y + 1))))
                << frameCase.name << " row " << y;
        }
    }
}

// The pending work would show if it survived: the clear is red and the draw of 4 x 3 at zoom 2
// covers all of 8 x 6.
TEST(SoftwareGlFrame, ANewSizeDropsWhatIsPending) {
    Target target;
    software_gl::sizeTarget(target, 8, 6);
    State state = software_gl::initialState();
    state.clearColor[0] = 1;
    state.zoomX = 2;
    state.zoomY = 2;
    const std::vector<unsigned char> source = sourceOf(4, 3, 1);
    software_gl::clearLazily(state, target, GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(software_gl::drawPixelsLazily(state, target, 4, 3, GL_RGB, GL_UNSIGNED_BYTE, source.data()));
    // The size is the same as before on purpose: sizing must drop the pending clear and draw even
    // when no dimension changes.
    software_gl::sizeTarget(target, 8, 6);
    software_gl::ZoomedSource frame;
    EXPECT_FALSE(software_gl::zoomedSource(target, frame));
    const unsigned char* colour = software_gl::colourOf(target);
    // Black in all 144 bytes means that neither the red clear nor the source was written out by
    // the read.
    EXPECT_EQ(std::vector<unsigned char>(colour, colour + target.colour.size()), std::vector<unsigned char>(8 * 6 * 3, 0));
}

}  // namespace
