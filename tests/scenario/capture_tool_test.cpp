// The capture tool's command line and the files it writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/scenario/capture_run.h"

namespace {

TEST(CaptureTool, RefusesWhatItCannotParse) {
    const char* malformed[] = {
        "--screen 1920",     "--screen 0x1080",  "--screen 1920x",     "--pointer 10",      "--pointer 1,2@0",
        "--pointer a,b",     "--key ESCAPE@1",   "--key F1",           "--key F1@3-2",      "--key F6@1",
        "--passes 0",        "--passes x",       "--passes 2x",        "--fail NoSuchCall", "--fail GetDC@0",
        "--bogus 1",         "--png",            "--key LBUTTON@1-",
    };
    for (const char* arguments : malformed) {
        const ToolRun run = capture(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.err.find("usage: tarnive-capture"), std::string::npos) << arguments;
    }
}

TEST(CaptureTool, PrintsTheUsageOnStandardOutputWhenAskedForHelp) {
    // Help wins wherever it stands among the options, but a value is never taken for it.
    for (const char* arguments : {"--help", "-h", "--passes 2 -h", "--trace --help --bogus"}) {
        const ToolRun run = capture(arguments);
        EXPECT_EQ(run.status, 0) << arguments;
        EXPECT_EQ(run.out.rfind("usage: tarnive-capture", 0), 0u) << arguments;
        EXPECT_EQ(run.err, "") << arguments;
    }
    const ToolRun valued = capture("--passes --help");
    EXPECT_EQ(valued.status, 2);
    EXPECT_EQ(valued.err.rfind("tarnive-capture: cannot use --passes --help\n", 0), 0u);
}

TEST(CaptureTool, WritesTheShownWindowAndTheTransferredFrame) {
    const std::string png = scratchPath("frame.png");
    const std::string raw = scratchPath("frame.raw");
    const ToolRun run = capture("--passes 1 --png " + png + " --raw " + raw);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    Picture picture;
    ASSERT_TRUE(decodePng(readFile(png), picture));
    EXPECT_EQ(picture.width, 960u);
    EXPECT_EQ(picture.height, 720u);
    const std::string frame = readFile(raw);
    ASSERT_EQ(frame.size(), 230400u);
    // Each window pixel shows its buffer pixel: row y from the top is stored row 239 - y / 3.
    long mismatches = 0;
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                const unsigned char expected = static_cast<unsigned char>(frame[((239 - y / 3) * 320 + x / 3) * 3 + channel]);
                mismatches += picture.rgb[(y * picture.width + x) * 3 + channel] != expected ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    std::remove(png.c_str());
    std::remove(raw.c_str());
}

TEST(CaptureTool, AppendsEveryTransferredFrameInPassOrder) {
    const std::string frames = scratchPath("frames.raw");
    const std::string raw = scratchPath("last.raw");
    const ToolRun run = capture("--passes 3 --frames " + frames + " --raw " + raw);
    EXPECT_EQ(run.status, 0);
    const std::string all = readFile(frames);
    ASSERT_EQ(all.size(), 3u * 230400u);
    EXPECT_EQ(all.substr(2 * 230400), readFile(raw));
    std::remove(frames.c_str());
    std::remove(raw.c_str());
}

TEST(CaptureTool, ReportsBoxesOnStandardOutputAndWritesNoPictureWithoutAWindow) {
    // Nothing to show is said once on standard error and is no failure of the tool.
    const struct {
        const char* option;
        const char* message;
    } outputs[] = {{"--png", "no window showed a frame"}, {"--gif", "no window showed a frame"},
                   {"--raw", "no frame was transferred"}};
    for (const auto& output : outputs) {
        const std::string path = scratchPath("none");
        const ToolRun run = capture(std::string("--fail CreateWindowExA --passes 2 ") + output.option + " " + path);
        EXPECT_EQ(run.status, 0) << output.option;
        // The exit closes again, and the class that the failed opening gave back cannot be unregistered.
        EXPECT_EQ(run.out, "ERROR: Window Creation Error.\nSHUTDOWN ERROR: Could Not Unregister Class.\n") << output.option;
        EXPECT_EQ(run.err, std::string("tarnive-capture: ") + output.message + ", " + path + " not written\n") << output.option;
        EXPECT_FALSE(std::ifstream(path).good()) << output.option;
    }
}

TEST(CaptureTool, ShowsTheRebuiltWindowAtItsScale) {
    const std::string png = scratchPath("small.png");
    const ToolRun run = capture("--screen 1366x768 --key F1@1 --passes 2 --png " + png);
    EXPECT_EQ(run.status, 0);
    Picture picture;
    ASSERT_TRUE(decodePng(readFile(png), picture));
    EXPECT_EQ(picture.width, 320u);
    EXPECT_EQ(picture.height, 240u);
    std::remove(png.c_str());
}

TEST(CaptureTool, TracesEveryPlatformCall) {
    const ToolRun run = capture("--passes 1 --trace");
    EXPECT_EQ(run.status, 0);
    for (const char* call : {"RegisterClassA(", "CreateWindowExA(", "wglMakeCurrent(", "glDrawPixels(", "SwapBuffers(",
                             "DestroyWindow(", "UnregisterClassA("}) {
        EXPECT_NE(run.err.find(call), std::string::npos) << call;
    }
}

}  // namespace
