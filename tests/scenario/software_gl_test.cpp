// The drawing in memory on its own: which target pixels a zoomed transfer covers, the depth test's
// functions against a cleared and a drawn depth, and the clear of each buffer.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/common/software_gl.h"

namespace {

using software_gl::State;
using software_gl::Target;

// Gives a target already sized, so that each test starts from black and a uniform depth of 1.
Target targetOf(int width, int height) {
    Target target;
    software_gl::sizeTarget(target, width, height);
    return target;
}

// Source pixel (column, row) is (column + 1, row + 1, marker); rows are padded to 4 bytes with
// 0xEE, which must never show.
std::vector<unsigned char> sourceOf(int width, int height, unsigned char marker) {
    // Two pixels take 6 bytes and get a stride of 8; a width of 4 takes 12 and has no padding.
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    std::vector<unsigned char> bytes(rowBytes * static_cast<size_t>(height), 0xEE);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            unsigned char* pixel = &bytes[static_cast<size_t>(row) * rowBytes + static_cast<size_t>(column) * 3];
            // Counting from 1 keeps a drawn pixel apart from the black of an untouched one, whose
            // bytes are all 0. The cast limits this to sources of fewer than 256 columns and rows.
            pixel[0] = static_cast<unsigned char>(column + 1);
            pixel[1] = static_cast<unsigned char>(row + 1);
            pixel[2] = marker;
        }
    }
    return bytes;
}

// The target pixel at (x, y), row 0 at the bottom, as "r g b".
std::string pixelAt(const Target& target, int x, int y) {
    // The target's rows are packed, so the index is (y * width + x) * 3 with no rounding to 4.
    // There is no range check: x and y must lie inside the target.
    const unsigned char* pixel = &target.colour[(static_cast<size_t>(y) * static_cast<size_t>(target.width) +
                                                 static_cast<size_t>(x)) * 3];
    return std::to_string(pixel[0]) + " " + std::to_string(pixel[1]) + " " + std::to_string(pixel[2]);
}

// For every target pixel, the source pixel it shows as "column,row" (from 1), or "." if none:
// one string per target row, bottom first.
std::vector<std::string> coverage(const Target& target, unsigned char marker) {
    // The marker in the blue byte decides whether a pixel counts as drawn, so it must differ from
    // the blue of the background. A pixel from a source with another marker also comes out as ".".
    std::vector<std::string> rows;
    for (int y = 0; y < target.height; ++y) {
        std::string line;
        for (int x = 0; x < target.width; ++x) {
            const unsigned char* pixel = &target.colour[(static_cast<size_t>(y) * static_cast<size_t>(target.width) +
                                                         static_cast<size_t>(x)) * 3];
            if (!line.empty()) {
                line += ' ';
            }
            line += pixel[2] == marker ? std::to_string(pixel[0]) + "," + std::to_string(pixel[1]) : ".";
        }
        rows.push_back(line);
    }
    return rows;
}

// The depth test stays off as in the initial state, so the coverage tests depend on the zoom
// alone; a test that needs depth switches it on itself.
State zoomedState(float zoomX, float zoomY) {
    State state = software_gl::initialState();
    state.zoomX = zoomX;
    state.zoomY = zoomY;
    return state;
}

// While the depth is uniform, one value stands for all pixels and the vector stays empty. Code
// that reads target.depth must look at depthUniform first.
TEST(SoftwareGl, ANewTargetIsBlackAtAUniformDepthOfOne) {
    const Target target = targetOf(5, 3);
    EXPECT_EQ(target.width, 5);
    EXPECT_EQ(target.height, 3);
    EXPECT_EQ(target.colour, std::vector<unsigned char>(5 * 3 * 3, 0));
    EXPECT_TRUE(target.depth.empty());
    EXPECT_TRUE(target.depthUniform);
    EXPECT_EQ(target.uniformDepth, 1.0f);
}

TEST(SoftwareGl, SizingAgainDropsTheDrawingAndASizeBelowZeroCountsAsZero) {
    Target target = targetOf(4, 4);
    const std::vector<unsigned char> source = sourceOf(2, 2, 9);
    State state = software_gl::initialState();
    // Without the depth test the draw would leave the depth uniform and there would be nothing to
    // drop. With it, 2 x 2 pixels of a 4 x 4 target get depth 0 and the rest keep 1, which forces
    // a depth for each pixel.
    state.depthTest = true;
    ASSERT_TRUE(software_gl::drawPixels(state, target, 2, 2, GL_RGB, GL_UNSIGNED_BYTE, source.data()));
    ASSERT_FALSE(target.depthUniform);

    software_gl::sizeTarget(target, 3, 2);
    EXPECT_EQ(target.colour, std::vector<unsigned char>(3 * 2 * 3, 0));
    EXPECT_TRUE(target.depth.empty());
    EXPECT_TRUE(target.depthUniform);
    EXPECT_EQ(target.uniformDepth, 1.0f);

    // Only the negative dimension becomes 0; the height of 7 is kept, and 0 x 7 pixels leave the
    // colour buffer empty.
    software_gl::sizeTarget(target, -3, 7);
    EXPECT_EQ(target.width, 0);
    EXPECT_EQ(target.height, 7);
    EXPECT_TRUE(target.colour.empty());
}

// The other tests build on these values, most of all on the depth test being off and GL_LESS being
// the function once it is switched on.
TEST(SoftwareGl, TheInitialStateIsGlsDefault) {
    const State state = software_gl::initialState();
    EXPECT_EQ(state.clearColor[0], 0.0f);
    EXPECT_EQ(state.clearColor[1], 0.0f);
    EXPECT_EQ(state.clearColor[2], 0.0f);
    EXPECT_EQ(state.clearColor[3], 0.0f);
    EXPECT_EQ(state.clearDepth, 1.0);
    EXPECT_FALSE(state.depthTest);
    EXPECT_EQ(state.depthFunc, static_cast<unsigned>(GL_LESS));
    EXPECT_EQ(state.zoomX, 1.0f);
    EXPECT_EQ(state.zoomY, 1.0f);
}

TEST(SoftwareGl, AnUnzoomedTransferLandsAtTheBottomLeftAndSkipsTheRowPadding) {
    Target target = targetOf(5, 3);
    const std::vector<unsigned char> source = sourceOf(3, 2, 7);  // 9 bytes a row, padded to 12
    ASSERT_TRUE(software_gl::drawPixels(software_gl::initialState(), target, 3, 2, GL_RGB, GL_UNSIGNED_BYTE,
                                        source.data()));
    // The strings run from the bottom row up, so the first source row appears first. Reading the
    // rows without their padding would begin the second at byte 9 instead of 12 and break the
    // second string.
    const std::vector<std::string> expected = {"1,1 2,1 3,1 . .", "1,2 2,2 3,2 . .", ". . . . ."};
    EXPECT_EQ(coverage(target, 7), expected);
    // The coverage shows a stray padding byte as "." because 0xEE is not the marker, so the pixel
    // just right of the drawn row is checked for real black.
    EXPECT_EQ(pixelAt(target, 3, 0), "0 0 0");
}

// The 3 x 2 source becomes 6 x 4 pixels, which leaves two columns on the right and one row on top
// of the 8 x 5 target untouched.
TEST(SoftwareGl, AZoomOfTwoCoversTwoByTwoBlocks) {
    Target target = targetOf(8, 5);
    const std::vector<unsigned char> source = sourceOf(3, 2, 7);
    ASSERT_TRUE(software_gl::drawPixels(zoomedState(2.0f, 2.0f), target, 3, 2, GL_RGB, GL_UNSIGNED_BYTE,
                                        source.data()));
    const std::vector<std::string> expected = {
        "1,1 1,1 2,1 2,1 3,1 3,1 . .", "1,1 1,1 2,1 2,1 3,1 3,1 . .", "1,2 1,2 2,2 2,2 3,2 3,2 . .",
        "1,2 1,2 2,2 2,2 3,2 3,2 . .", ". . . . . . . .",
    };
    EXPECT_EQ(coverage(target, 7), expected);
}

TEST(SoftwareGl, AFractionalZoomGivesEachColumnThePixelsWhoseCentresItCovers) {
    // At 2.5 the columns begin at ceil(2.5 i - 0.5): 0, 2, 5 and end at 7; at 1.5 the rows begin
    // at 0, 1, 3 and end at 4.
    Target target = targetOf(7, 5);
    // A centre lying exactly on an edge goes to the later block: target x = 2 has its centre at
    // 2.5, where column 0 ends and column 1 begins, and shows column 1. Likewise the centre 1.5 of
    // target row 1 goes to source row 1.
    const std::vector<unsigned char> source = sourceOf(3, 3, 7);
    ASSERT_TRUE(software_gl::drawPixels(zoomedState(2.5f, 1.5f), target, 3, 3, GL_RGB, GL_UNSIGNED_BYTE,
                                        source.data()));
    const std::vector<std::string> expected = {
        "1,1 1,1 2,1 2,1 2,1 3,1 3,1", "1,2 1,2 2,2 2,2 2,2 3,2 3,2", "1,2 1,2 2,2 2,2 2,2 3,2 3,2",
        "1,3 1,3 2,3 2,3 2,3 3,3 3,3", ". . . . . . .",
    };
    EXPECT_EQ(coverage(target, 7), expected);
}

TEST(SoftwareGl, AZoomedLastColumnAndRowPartlyOutsideTheTargetAreCutAtItsEdge) {
    // At 3 the third column would cover 6, 7 and 8 and the second row 3, 4 and 5.
    Target target = targetOf(7, 4);
    // The full 9 x 6 pixels meet a target of 7 x 4, so one pixel column of the third block and one
    // row of the second remain. Writing past the edge would spill into the next row or beyond the
    // buffer.
    const std::vector<unsigned char> source = sourceOf(3, 2, 7);
    ASSERT_TRUE(software_gl::drawPixels(zoomedState(3.0f, 3.0f), target, 3, 2, GL_RGB, GL_UNSIGNED_BYTE,
                                        source.data()));
    const std::vector<std::string> expected = {
        "1,1 1,1 1,1 2,1 2,1 2,1 3,1",
        "1,1 1,1 1,1 2,1 2,1 2,1 3,1",
        "1,1 1,1 1,1 2,1 2,1 2,1 3,1",
        "1,2 1,2 1,2 2,2 2,2 2,2 3,2",
    };
    EXPECT_EQ(coverage(target, 7), expected);
}

TEST(SoftwareGl, AZoomBelowOneShowsTheSourcePixelsWhoseBlocksHoldATargetCentre) {
    // At 0.5 source column i begins at ceil(0.5 i - 0.5): columns 0 and 2 cover no centre, so
    // target x shows source 2 x + 1.
    Target target = targetOf(3, 2);
    // Source column 1 runs from ceil(0) = 0 to ceil(0.5) = 1 and takes target x = 0; column 3 runs
    // from 1 to ceil(1.5) = 2 and takes x = 1. Counted from 1 these are the 2 and 4 expected
    // below, and the rows follow the same rule.
    const std::vector<unsigned char> source = sourceOf(4, 4, 7);
    ASSERT_TRUE(software_gl::drawPixels(zoomedState(0.5f, 0.5f), target, 4, 4, GL_RGB, GL_UNSIGNED_BYTE,
                                        source.data()));
    const std::vector<std::string> expected = {"2,2 4,2 .", "2,4 4,4 ."};
    EXPECT_EQ(coverage(target, 7), expected);
}

TEST(SoftwareGl, OnlyRgbBytesAtAPositiveZoomAreDrawn) {
    const std::vector<unsigned char> source = sourceOf(2, 2, 7);
    // Each case departs from an acceptable 2 x 2 transfer in one respect, so a wrong result points
    // at the check concerned. The NaN zoom matters because each ordered comparison with it is
    // false: a test for zoom <= 0 alone would let it through.
    const struct {
        const char* name;
        int width;
        int height;
        unsigned format;
        unsigned type;
        float zoomX;
        float zoomY;
        const void* pixels;
    } cases[] = {
        {"rgba", 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, 1.0f, 1.0f, source.data()},
        {"float", 2, 2, GL_RGB, GL_FLOAT, 1.0f, 1.0f, source.data()},
        {"no width", 0, 2, GL_RGB, GL_UNSIGNED_BYTE, 1.0f, 1.0f, source.data()},
        {"negative height", 2, -1, GL_RGB, GL_UNSIGNED_BYTE, 1.0f, 1.0f, source.data()},
        {"mirrored", 2, 2, GL_RGB, GL_UNSIGNED_BYTE, -1.0f, 1.0f, source.data()},
        {"zero zoom", 2, 2, GL_RGB, GL_UNSIGNED_BYTE, 1.0f, 0.0f, source.data()},
        {"not a number", 2, 2, GL_RGB, GL_UNSIGNED_BYTE, std::nanf(""), 1.0f, source.data()},
        {"no pixels", 2, 2, GL_RGB, GL_UNSIGNED_BYTE, 1.0f, 1.0f, nullptr},
    };
    for (const auto& c : cases) {
        Target target = targetOf(4, 4);
        State state = zoomedState(c.zoomX, c.zoomY);
        // With the depth test on, an accepted 2 x 2 draw would also break up the uniform depth of
        // the 4 x 4 target, so the checks below catch a refused transfer that touched either
        // buffer.
        state.depthTest = true;
        EXPECT_FALSE(software_gl::drawPixels(state, target, c.width, c.height, c.format, c.type, c.pixels)) << c.name;
        EXPECT_EQ(target.colour, std::vector<unsigned char>(4 * 4 * 3, 0)) << c.name;
        EXPECT_TRUE(target.depthUniform) << c.name;
        EXPECT_EQ(target.uniformDepth, 1.0f) << c.name;
    }
}

// An empty target is not an error of the transfer: the call returns true, unlike the refused ones
// above. The depth must stay at 1 too, although a draw over no pixels could be mistaken for one
// that covers them all.
TEST(SoftwareGl, ATransferIntoATargetWithoutPixelsIsTakenAndDrawsNothing) {
    Target target = targetOf(0, 0);
    const std::vector<unsigned char> source = sourceOf(2, 2, 7);
    State state = zoomedState(2.0f, 2.0f);
    state.depthTest = true;
    EXPECT_TRUE(software_gl::drawPixels(state, target, 2, 2, GL_RGB, GL_UNSIGNED_BYTE, source.data()));
    EXPECT_TRUE(target.colour.empty());
    EXPECT_TRUE(target.depthUniform);
    EXPECT_EQ(target.uniformDepth, 1.0f);
}

// Whether a fragment at depth 0 passes against a stored depth of 1, and of 0.
struct DepthCase {
    // The comparison has the incoming depth on the left: GL_LESS asks whether 0 is less than the
    // stored depth.
    unsigned function;
    const char* name;
    bool passesOverOne;
    bool passesOverZero;
};
// GL_GREATER passes in neither column, as 0 exceeds neither 1 nor 0, so only the name tells it
// from GL_NEVER here.
const DepthCase depthCases[] = {
    {GL_NEVER, "never", false, false},     {GL_LESS, "less", true, false},
    {GL_EQUAL, "equal", false, true},      {GL_LEQUAL, "lequal", true, true},
    {GL_GREATER, "greater", false, false}, {GL_NOTEQUAL, "notequal", true, false},
    {GL_GEQUAL, "gequal", false, true},    {GL_ALWAYS, "always", true, true},
};

// Each function is tried against both cleared depths, with a draw that covers the target and one
// that covers part of it, because the two leave the depth in different forms.
TEST(SoftwareGl, EachDepthFunctionAgainstAClearedDepth) {
    for (const DepthCase& c : depthCases) {
        // Both values are exact in float and double, so the equality tests on them are reliable.
        for (const double cleared : {1.0, 0.0}) {
            const bool passes = cleared == 1.0 ? c.passesOverOne : c.passesOverZero;
            Target target = targetOf(4, 2);
            State state = software_gl::initialState();
            state.clearDepth = cleared;
            state.depthTest = true;
            state.depthFunc = c.function;
            // Only the depth is cleared, so the colour stays black and a rejected fragment can be
            // recognised as "0 0 0".
            software_gl::clear(state, target, GL_DEPTH_BUFFER_BIT);
            // A transfer that covers the whole target, and one that covers part of it.
            const std::vector<unsigned char> whole = sourceOf(4, 2, 7);
            ASSERT_TRUE(software_gl::drawPixels(state, target, 4, 2, GL_RGB, GL_UNSIGNED_BYTE, whole.data()));
            // The top right pixel is the last one of the whole transfer, column 4 and row 2
            // counted from 1.
            EXPECT_EQ(pixelAt(target, 3, 1), passes ? "4 2 7" : "0 0 0") << c.name << " " << cleared;
            // A draw over the whole target leaves one depth for all pixels whether it passes or
            // fails, so the depth must stay uniform; only the value moves to 0 on a pass.
            EXPECT_TRUE(target.depthUniform) << c.name << " " << cleared;
            EXPECT_EQ(target.uniformDepth, passes ? 0.0f : static_cast<float>(cleared)) << c.name << " " << cleared;

            // A separate target is needed, as the whole draw has already changed the colour and
            // perhaps the depth of the first.
            Target partly = targetOf(4, 2);
            software_gl::clear(state, partly, GL_DEPTH_BUFFER_BIT);
            const std::vector<unsigned char> part = sourceOf(2, 1, 8);
            ASSERT_TRUE(software_gl::drawPixels(state, partly, 2, 1, GL_RGB, GL_UNSIGNED_BYTE, part.data()));
            EXPECT_EQ(pixelAt(partly, 1, 0), passes ? "2 1 8" : "0 0 0") << c.name << " " << cleared;
            EXPECT_EQ(pixelAt(partly, 2, 0), "0 0 0") << c.name << " " << cleared;
            // A passing part leaves every pixel its own depth; a failing one changes nothing.
            EXPECT_EQ(partly.depthUniform, !passes) << c.name << " " << cleared;
            if (passes) {
                const float c0 = static_cast<float>(cleared);
                // The depths are ordered as the pixels are, from the bottom row: the first two of
                // eight were drawn. With a cleared depth of 0 all eight are equal, and the depth
                // still counts as one for each pixel.
                EXPECT_EQ(partly.depth, (std::vector<float>{0.0f, 0.0f, c0, c0, c0, c0, c0, c0}))
                    << c.name << " " << cleared;
            } else {
                EXPECT_EQ(partly.uniformDepth, static_cast<float>(cleared)) << c.name << " " << cleared;
            }
        }
    }
}

// The stored depth now differs from pixel to pixel, so one draw meets both 0 and 1 and has to be
// decided pixel by pixel.
TEST(SoftwareGl, EachDepthFunctionAgainstADrawnDepth) {
    for (const DepthCase& c : depthCases) {
        // The bottom-left 2 x 1 pixels drawn at depth 0 over the cleared depth of 1.
        Target target = targetOf(3, 2);
        State state = software_gl::initialState();
        state.depthTest = true;
        // The function is still GL_LESS here, so the first draw passes over the cleared 1 whatever
        // function the case tries afterwards.
        software_gl::clear(state, target, GL_DEPTH_BUFFER_BIT);
        const std::vector<unsigned char> first = sourceOf(2, 1, 8);
        ASSERT_TRUE(software_gl::drawPixels(state, target, 2, 1, GL_RGB, GL_UNSIGNED_BYTE, first.data()));
        ASSERT_FALSE(target.depthUniform);

        state.depthFunc = c.function;
        // The new marker 9 tells the second draw from the first, and its 3 x 2 pixels cover the
        // whole target.
        const std::vector<unsigned char> second = sourceOf(3, 2, 9);
        ASSERT_TRUE(software_gl::drawPixels(state, target, 3, 2, GL_RGB, GL_UNSIGNED_BYTE, second.data()));
        // The two pixels drawn before hold depth 0 and follow passesOverZero; the other four hold
        // 1 and follow passesOverOne. For GL_LESS this leaves "1 1 8" at the corner and puts "3 1
        // 9" beside the old drawing.
        EXPECT_EQ(pixelAt(target, 0, 0), c.passesOverZero ? "1 1 9" : "1 1 8") << c.name;
        EXPECT_EQ(pixelAt(target, 1, 0), c.passesOverZero ? "2 1 9" : "2 1 8") << c.name;
        EXPECT_EQ(pixelAt(target, 2, 0), c.passesOverOne ? "3 1 9" : "0 0 0") << c.name;
        EXPECT_EQ(pixelAt(target, 1, 1), c.passesOverOne ? "2 2 9" : "0 0 0") << c.name;
        // Every passing fragment wrote its depth of 0.
        const float rest = c.passesOverOne ? 0.0f : 1.0f;
        // The first two are 0 in any case: a fragment that passes there writes the value already
        // stored.
        EXPECT_EQ(target.depth, (std::vector<float>{0.0f, 0.0f, rest, rest, rest, rest})) << c.name;
        // A depth held for each pixel does not become uniform again through drawing, even when
        // GL_ALWAYS has left 0 everywhere.
        EXPECT_FALSE(target.depthUniform) << c.name;
    }
}

TEST(SoftwareGl, WithoutTheDepthTestEveryFragmentIsWrittenAndNoDepthChanges) {
    Target target = targetOf(3, 2);
    State state = software_gl::initialState();
    // A function that would reject each fragment shows that it is not consulted while the test is
    // off. The draw covers only part of the target, so a written depth would end the uniform
    // state.
    state.depthFunc = GL_NEVER;
    const std::vector<unsigned char> part = sourceOf(2, 1, 8);
    ASSERT_TRUE(software_gl::drawPixels(state, target, 2, 1, GL_RGB, GL_UNSIGNED_BYTE, part.data()));
    EXPECT_EQ(pixelAt(target, 1, 0), "2 1 8");
    EXPECT_TRUE(target.depthUniform);
    EXPECT_EQ(target.uniformDepth, 1.0f);
}

TEST(SoftwareGl, AColourClearLeavesTheDepthAndADepthClearLeavesTheColour) {
    Target target = targetOf(3, 2);
    State state = software_gl::initialState();
    state.depthTest = true;
    const std::vector<unsigned char> part = sourceOf(2, 1, 8);
    ASSERT_TRUE(software_gl::drawPixels(state, target, 2, 1, GL_RGB, GL_UNSIGNED_BYTE, part.data()));
    ASSERT_FALSE(target.depthUniform);
    // A copy of the depths 0, 0, 1, 1, 1, 1, to show that the colour clear changes none of them.
    const std::vector<float> drawnDepth = target.depth;

    // 0.5 of 255 rounds to 128; the bytes differ, so each pixel is filled on its own.
    state.clearColor[0] = 0.5f;
    // Red, green and blue become 0.5 * 255 = 127.5, rounded to 128, then 255 and 51. The clear
    // depth of 0.25 is set before the colour clear, so a depth written by mistake would be seen.
    state.clearColor[1] = 1.0f;
    state.clearColor[2] = 0.2f;
    state.clearDepth = 0.25;
    software_gl::clear(state, target, GL_COLOR_BUFFER_BIT);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(pixelAt(target, x, y), "128 255 51") << x << "," << y;
        }
    }
    EXPECT_FALSE(target.depthUniform);
    EXPECT_EQ(target.depth, drawnDepth);

    ASSERT_TRUE(software_gl::drawPixels(state, target, 2, 1, GL_RGB, GL_UNSIGNED_BYTE, part.data()));
    // Still 128 255 51 throughout: the draw just made meets the stored depth of 0, and 0 is not
    // less than 0. The transfer is reported as taken all the same.
    const std::vector<unsigned char> colour = target.colour;
    software_gl::clear(state, target, GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(target.colour, colour);
    // A depth clear brings back the single value for all pixels after the drawn depths.
    EXPECT_TRUE(target.depthUniform);
    EXPECT_EQ(target.uniformDepth, 0.25f);

    // An empty mask selects no buffer, so both colour and depth must stay as they are.
    software_gl::clear(state, target, 0);
    EXPECT_EQ(target.colour, colour);
    EXPECT_EQ(target.uniformDepth, 0.25f);
}

TEST(SoftwareGl, AGreyClearFillsEveryByte) {
    Target target = targetOf(2, 2);
    State state = software_gl::initialState();
    // Three equal components give three equal bytes, 255 each, so the whole buffer holds one
    // value. The fourth component stays 0 and has no byte in the buffer of 2 * 2 * 3.
    state.clearColor[0] = state.clearColor[1] = state.clearColor[2] = 1.0f;
    // Both buffers are cleared by one call, and the depth gets the initial clear depth of 1.
    software_gl::clear(state, target, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(target.colour, std::vector<unsigned char>(2 * 2 * 3, 255));
    EXPECT_TRUE(target.depthUniform);
    EXPECT_EQ(target.uniformDepth, 1.0f);
}

}  // namespace
