// The capture tool's icons: square PNG files made from the last picture a swap showed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/scenario/capture_run.h"

namespace {

unsigned char channelAt(const Picture& picture, uint32_t x, uint32_t y, int channel) {
    return picture.rgb[(y * picture.width + x) * 3 + channel];
}

// The run the build makes its icons from: the cube on a corner in the middle of the picture.
const std::string iconRun = "--pointer 540,240 --passes 40";

TEST(CaptureIcons, AreTheShownPicturesMiddleSquareAveragedToEachSize) {
    const std::string small = scratchPath("icon-16.png");
    const std::string large = scratchPath("icon-48.png");
    const ToolRun run = capture(iconRun + " --icon 16:" + small + " --icon 48:" + large);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    Picture icon16;
    Picture icon48;
    ASSERT_TRUE(decodePng(readFile(small), icon16));
    ASSERT_TRUE(decodePng(readFile(large), icon48));
    EXPECT_EQ(icon16.width, 16u);
    EXPECT_EQ(icon16.height, 16u);
    EXPECT_EQ(icon48.width, 48u);
    EXPECT_EQ(icon48.height, 48u);

    // A green cube on black: the brightest channel is stretched to full, green carries the
    // picture, and the corners are the dark sky while the middle holds the cube's lines.
    long sums[3] = {0, 0, 0};
    unsigned char brightest = 0;
    for (size_t index = 0; index < icon48.rgb.size(); ++index) {
        sums[index % 3] += icon48.rgb[index];
        brightest = std::max(brightest, icon48.rgb[index]);
    }
    EXPECT_EQ(brightest, 255);
    EXPECT_GT(sums[1], 2 * sums[0]);
    EXPECT_GT(sums[1], 2 * sums[2]);
    for (uint32_t corner : {0u, 47u}) {
        EXPECT_LT(channelAt(icon48, corner, corner, 1), 40) << "corner " << corner;
    }
    unsigned char middleGreen = 0;
    for (uint32_t y = 16; y < 32; ++y) {
        for (uint32_t x = 16; x < 32; ++x) {
            middleGreen = std::max(middleGreen, channelAt(icon48, x, y, 1));
        }
    }
    EXPECT_GT(middleGreen, 128);

    // Both are averages of the same square: each 3x3 block of the larger icon, stretched alike,
    // is the smaller icon's pixel, up to the rounding of the two.
    unsigned long blockBrightest = 0;
    std::vector<unsigned long> blocks(16 * 16 * 3, 0);
    for (uint32_t y = 0; y < 48; ++y) {
        for (uint32_t x = 0; x < 48; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                blocks[((y / 3) * 16 + x / 3) * 3 + channel] += channelAt(icon48, x, y, channel);
            }
        }
    }
    for (unsigned long block : blocks) {
        blockBrightest = std::max(blockBrightest, block);
    }
    ASSERT_GT(blockBrightest, 0u);
    int worst = 0;
    for (size_t index = 0; index < blocks.size(); ++index) {
        const int expected = static_cast<int>((blocks[index] * 255 + blockBrightest / 2) / blockBrightest);
        worst = std::max(worst, std::abs(expected - icon16.rgb[index]));
    }
    EXPECT_LE(worst, 4);
    std::remove(small.c_str());
    std::remove(large.c_str());
}

TEST(CaptureIcons, AtTheSquaresOwnSizeShowItsPixelsUnchanged) {
    // At scale 1 the picture is 320x240 and the square 120 pixels from (100, 60): an icon of 120
    // is that square itself, whose full green lines leave nothing to stretch.
    const std::string icon = scratchPath("icon-120.png");
    const std::string png = scratchPath("shown.png");
    const ToolRun run = capture("--key F1@1 --pointer 820,440 --passes 40 --icon 120:" + icon + " --png " + png);
    ASSERT_EQ(run.status, 0) << run.err;
    Picture square;
    Picture shown;
    ASSERT_TRUE(decodePng(readFile(icon), square));
    ASSERT_TRUE(decodePng(readFile(png), shown));
    ASSERT_EQ(shown.width, 320u);
    ASSERT_EQ(shown.height, 240u);
    ASSERT_EQ(square.width, 120u);
    long mismatches = 0;
    for (uint32_t y = 0; y < 120; ++y) {
        for (uint32_t x = 0; x < 120; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                mismatches += channelAt(square, x, y, channel) != channelAt(shown, 100 + x, 60 + y, channel) ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    std::remove(icon.c_str());
    std::remove(png.c_str());
}

TEST(CaptureIcons, TakeSizesFrom16To512AndAFileName) {
    const std::string path = scratchPath("icon-range.png");
    const struct {
        std::string value;
        int status;
    } cases[] = {
        {"16:" + path, 0},  {"512:" + path, 0}, {"15:" + path, 2}, {"513:" + path, 2},
        {"0:" + path, 2},   {"-16:" + path, 2}, {"x:" + path, 2},  {"48", 2},
        {"48:", 2},         {":" + path, 2},
    };
    for (const auto& entry : cases) {
        std::remove(path.c_str());
        const ToolRun run = capture("--passes 1 --icon " + entry.value);
        EXPECT_EQ(run.status, entry.status) << entry.value;
        EXPECT_EQ(std::ifstream(path).good(), entry.status == 0) << entry.value;
        if (entry.status == 2) {
            EXPECT_NE(run.err.find("usage: tarnive-capture"), std::string::npos) << entry.value;
        }
    }
    std::remove(path.c_str());
}

TEST(CaptureIcons, AreNotWrittenWithoutAShownPictureAndReportAFileThatFails) {
    const std::string path = scratchPath("icon-none.png");
    const ToolRun nothing = capture("--fail CreateWindowExA --passes 2 --icon 32:" + path);
    EXPECT_EQ(nothing.status, 0);
    EXPECT_EQ(nothing.err, "tarnive-capture: no window showed a frame, " + path + " not written\n");
    EXPECT_FALSE(std::ifstream(path).good());

    // The other icon of the run is still written.
    const std::string missingFolder = scratchPath("no-such-folder") + "/icon.png";
    const ToolRun failed = capture("--passes 1 --icon 16:" + missingFolder + " --icon 16:" + path);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err.rfind("tarnive-capture: cannot write " + missingFolder + ": ", 0), 0u) << failed.err;
    EXPECT_TRUE(std::ifstream(path).good());
    std::remove(path.c_str());
}

}  // namespace
