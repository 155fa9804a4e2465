// The capture tool's command line and the files it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string scratchPath(const std::string& name) {
    return std::string(::testing::TempDir()) + "tarnive-capture-test-" + std::to_string(getpid()) + "-" + name;
}

ToolRun capture(const std::string& arguments) {
    const std::string out = scratchPath("stdout");
    const std::string err = scratchPath("stderr");
    const std::string command = std::string(TARNIVE_CAPTURE) + " " + arguments + " >" + out + " 2>" + err;
    const int raw = std::system(command.c_str());
    ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out), readFile(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}

uint32_t bigEndian(const std::string& bytes, size_t at) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<unsigned char> rgb;  // rows top first, filter bytes removed
};

// Decodes the PNG files the tool writes (RGB, no filters, one or more IDAT chunks) with zlib.
bool decodePng(const std::string& file, Picture& picture) {
    if (file.size() < 8 || file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        return false;
    }
    std::string compressed;
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = bigEndian(file, at);
        const std::string type = file.substr(at + 4, 4);
        if (crc32(0, reinterpret_cast<const Bytef*>(file.data() + at + 4), length + 4) != bigEndian(file, at + 8 + length)) {
            return false;
        }
        if (type == "IHDR") {
            picture.width = bigEndian(file, at + 8);
            picture.height = bigEndian(file, at + 12);
        } else if (type == "IDAT") {
            compressed += file.substr(at + 8, length);
        }
        at += 12 + length;
    }
    const size_t rowBytes = picture.width * 3 + 1;
    std::vector<unsigned char> raw(rowBytes * picture.height);
    uLongf size = raw.size();
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()) != Z_OK ||
        size != raw.size()) {
        return false;
    }
    for (uint32_t row = 0; row < picture.height; ++row) {
        if (raw[row * rowBytes] != 0) {
            return false;
        }
        picture.rgb.insert(picture.rgb.end(), raw.begin() + row * rowBytes + 1, raw.begin() + (row + 1) * rowBytes);
    }
    return true;
}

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
    const std::string png = scratchPath("none.png");
    const ToolRun run = capture("--fail CreateWindowExA --passes 2 --png " + png);
    EXPECT_EQ(run.status, 0);
    // The exit closes again, and the class that the failed opening gave back cannot be unregistered.
    EXPECT_EQ(run.out, "ERROR: Window Creation Error.\nSHUTDOWN ERROR: Could Not Unregister Class.\n");
    EXPECT_NE(run.err.find("no window showed a frame"), std::string::npos);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    EXPECT_FALSE(std::ifstream(png).good());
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
