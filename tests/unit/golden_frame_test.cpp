// Whole frames from the capture tool, checked byte for byte against a frame this test renders on its
// own (the reference scene, its own line walk and text, none of the program's routines), and against
// a small stored hash of each frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "reference_raster.h"
#include "reference_scene.h"

namespace {

using reference::Point;
using reference::projectedColumn;
using reference::projectedRow;
using reference::referenceModel;
using reference::rotate;

using reference::columns;
using reference::Frame;
using reference::frameSize;
using reference::line;
using reference::plot;
using reference::rows;

void text(Frame& frame, const std::string& words, long column, long row) {
    reference::text(frame, words, column, row, 0, 0, 255);
}

// The pointer over the 960x720 window at (480, 180) in buffer coordinates.
int pointerColumnFor(int screenX) {
    return static_cast<int>(static_cast<float>(screenX - 480) / 960.0f * 320.0f);
}
int pointerRowFor(int screenY) {
    return 240 - static_cast<int>(static_cast<float>(900 - screenY) / 720.0f * 240.0f);
}

Frame referenceFrame(int screenX, int screenY, float spin) {
    const int pointerColumn = pointerColumnFor(screenX);
    const int pointerRow = pointerRowFor(screenY);
    const float columnAngle = static_cast<float>(pointerColumn) / 320.0f * 360.0f;
    const float rowAngle = static_cast<float>(pointerRow) / 240.0f * 360.0f;

    const std::vector<Point> model = referenceModel();
    std::vector<Point> turned;
    for (const Point& p : model) {
        turned.push_back(rotate(p, columnAngle, rowAngle, spin));
    }
    Frame frame(frameSize, 0);
    static const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                     {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges) {
        const Point& a = turned[e[0]];
        const Point& b = turned[e[1]];
        line(frame, 160 + projectedColumn(a), 120 + projectedRow(a), 160 + projectedColumn(b),
             120 + projectedRow(b), 0, 255, 0);
    }
    for (size_t i = 8; i < 108; ++i) {
        plot(frame, 160 + projectedColumn(turned[i]), 120 + projectedRow(turned[i]), 255, 255, 255);
    }
    for (size_t i = 108; i < turned.size(); ++i) {
        if (turned[i].z < 100.0f) {
            plot(frame, 160 + projectedColumn(turned[i]), 120 + projectedRow(turned[i]), 0, 0, 255);
        }
    }
    text(frame, "Tarnive", pointerColumn - 15, pointerRow - 3);
    text(frame, "Press ESC, MOUSE, or M.", 30, 230);
    text(frame, "TARNIVER001", 1, 0);
    text(frame, "MORVIK", 292, 0);
    return frame;
}

// ---- The capture ---------------------------------------------------------------------------

uint64_t fnv1a(const Frame& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char b : bytes) {
        hash = (hash ^ b) * 1099511628211ull;
    }
    return hash;
}

// The bytes of the last frame the program transferred after `passes` passes with the pointer still.
Frame capture(int screenX, int screenY, int passes) {
    // Named by process too: several builds' tests may run at once.
    const std::string raw = ::testing::TempDir() + "tarnive_golden_" + std::to_string(getpid()) + "_" +
                            std::to_string(screenX) + "_" + std::to_string(screenY) + "_" +
                            std::to_string(passes) + ".raw";
    const std::string command = std::string("\"") + TARNIVE_CAPTURE + "\" --pointer " + std::to_string(screenX) +
                                "," + std::to_string(screenY) + " --passes " + std::to_string(passes) +
                                " --raw \"" + raw + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    Frame bytes(frameSize + 1, 0);
    FILE* in = std::fopen(raw.c_str(), "rb");
    EXPECT_NE(in, nullptr) << raw;
    if (in == nullptr) {
        return {};
    }
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    std::fclose(in);
    std::remove(raw.c_str());
    return bytes;
}

size_t firstDifference(const Frame& a, const Frame& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) {
        ++i;
    }
    return i;
}

struct Golden {
    int screenX, screenY, passes;
    float spin;
    uint64_t hash;
};

class GoldenFrame : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenFrame, MatchesTheReferenceRendering) {
    const Golden& g = GetParam();
    const Frame expected = referenceFrame(g.screenX, g.screenY, g.spin);
    const Frame shown = capture(g.screenX, g.screenY, g.passes);
    ASSERT_EQ(shown.size(), frameSize);
    const size_t at = firstDifference(shown, expected);
    EXPECT_EQ(at, frameSize) << "first differing byte " << at << " (stored row " << at / 960 << ", column "
                             << at % 960 / 3 << ")";
    EXPECT_EQ(fnv1a(shown), g.hash) << std::hex << fnv1a(shown);
}

// Pass 1 with the pointer at the window's centre: angles 180, 180, spin 1. Pass 361: the spin has
// wrapped to 0, with the pointer near the top right so the title runs over the right edge. Pass 362
// is back at spin 1 and shows exactly the first pass again.
INSTANTIATE_TEST_SUITE_P(Passes, GoldenFrame,
                         ::testing::Values(Golden{960, 540, 1, 1.0f, 0xcdcfc40cf6b366efull},
                                           Golden{1430, 250, 361, 0.0f, 0x805bed2c756af9a8ull},
                                           Golden{960, 540, 362, 1.0f, 0xcdcfc40cf6b366efull}));

TEST(ReferenceScene, AgreesWithTheKnownFirstPassCorners) {
    // The independent rotation and projection give the corner positions known for angles (0, 0, 1).
    const int expected[8][2] = {{19, 20}, {-20, 19}, {-19, -20}, {20, -19},
                                {32, 33}, {-33, 32}, {-32, -33}, {33, -32}};
    const std::vector<Point> model = referenceModel();
    for (int slot = 0; slot < 8; ++slot) {
        const Point p = rotate(model[slot], 0.0f, 0.0f, 1.0f);
        EXPECT_EQ(projectedColumn(p), expected[slot][0]) << slot;
        EXPECT_EQ(projectedRow(p), expected[slot][1]) << slot;
    }
    // And the known star positions: inner star 0 and outer star 199.
    EXPECT_EQ(model[8].x, -12.0f);
    EXPECT_EQ(model[8].y, -31.0f);
    EXPECT_EQ(model[307].x, 161.0f);
    EXPECT_EQ(model[307].z, 109.0f);
}

TEST(ReferenceScene, AtTheEyeTheRowDividesByMinusZero) {
    // z = 200: the column divides by +0 and the row by -0, so the two infinities differ in sign.
    const Point atTheEye = {10.0f, 10.0f, 200.0f};
    EXPECT_EQ(reference::projectedColumnValue(atTheEye), std::numeric_limits<float>::infinity());
    EXPECT_EQ(reference::projectedRowValue(atTheEye), -std::numeric_limits<float>::infinity());
}

TEST(ReferenceScene, LineWalkAgreesWithKnownLists) {
    Frame frame(frameSize, 0);
    line(frame, 10, 10, 17, 13, 1, 1, 1);  // (0,0)->(7,3) shifted
    const int visited[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 2}, {7, 3}};
    int lit = 0;
    for (size_t i = 0; i < frameSize; i += 3) {
        lit += frame[i] != 0;
    }
    EXPECT_EQ(lit, 8);
    for (const auto& v : visited) {
        EXPECT_EQ(frame[((239 - (10 + v[1])) * 320 + 10 + v[0]) * 3], 1) << v[0] << "," << v[1];
    }
}

}  // namespace
