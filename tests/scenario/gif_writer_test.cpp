// The GIF writer on frames of any size: the picture takes the largest, each frame is kept whole and
// centred, written alike to a file and through a pipe.
#include <gtest/gtest.h>
#include <gif_lib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/scenario/gif_reading.h"
#include "tests/scenario/pipe_reading.h"
#include "tests/scenario/scratch_files.h"
#include "tools/gif_writer.h"
#include "platform/common/output_file.h"

namespace {

struct Size {
    int width;
    int height;
};

struct Place {
    int left;
    int top;
};

// A frame of its own colours: a few of them, unlike those of the frames before and after.
std::vector<unsigned char> pattern(int frame, Size size) {
    std::vector<unsigned char> rgb(static_cast<size_t>(size.width) * static_cast<size_t>(size.height) * 3);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            unsigned char* pixel = &rgb[(static_cast<size_t>(y) * size.width + x) * 3];
            pixel[0] = static_cast<unsigned char>(40 * frame + 1);
            pixel[1] = static_cast<unsigned char>(x % 7 * 30);
            pixel[2] = static_cast<unsigned char>(y % 5 * 50);
        }
    }
    return rgb;
}

// Writes the frames as the capture tool does; false when the output failed (its report then on
// standard error).
bool writeGif(const std::string& path, const std::vector<Size>& sizes) {
    OutputFile output;
    openSeekableOutput(path.c_str(), &output);
    GifWriter* gif = openGif(&output, 4);
    if (gif == nullptr) {
        finishOutput(&output);
        return false;
    }
    for (size_t frame = 0; frame < sizes.size(); ++frame) {
        addGifFrame(gif, pattern(static_cast<int>(frame), sizes[frame]).data(), sizes[frame].width, sizes[frame].height);
    }
    bool hadFrames = false;
    const bool closed = closeGif(gif, &hadFrames);
    return finishOutput(&output) && closed;
}

// The same frames written into a pipe, as a reader at its other end gets them.
std::string throughPipe(const std::string& folder, const std::vector<Size>& sizes, bool* written) {
    const std::string pipe = folder + "/pipe";
    EXPECT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string received = readPipeWhile(pipe, [&] { *written = writeGif(pipe, sizes); });
    std::remove(pipe.c_str());
    return received;
}

TEST(GifWriter, TheScreenIsTheLargestFrameAndEachFrameIsWholeAndCentred) {
    const struct {
        std::vector<Size> sizes;
        Size screen;
        std::vector<Place> places;
    } cases[] = {
        {{{3, 3}, {3, 3}}, {3, 3}, {{0, 0}, {0, 0}}},
        // The widest and the tallest need not be one frame; odd differences leave the odd pixel
        // right and below.
        {{{4, 2}, {7, 5}, {3, 6}}, {7, 6}, {{1, 2}, {0, 0}, {2, 0}}},
        // Smaller after larger, and the first frame the largest.
        {{{9, 9}, {4, 4}, {9, 9}}, {9, 9}, {{0, 0}, {2, 2}, {0, 0}}},
        {{{320, 240}, {1600, 1200}, {960, 720}}, {1600, 1200}, {{640, 480}, {0, 0}, {320, 240}}},
        // The most a GIF's sizes and places hold.
        {{{1, 1}, {65535, 1}, {2, 1}}, {65535, 1}, {{32767, 0}, {0, 0}, {32766, 0}}},
    };
    const std::string folder = scratchPath("gif-writer");
    std::filesystem::create_directories(folder);
    for (const auto& entry : cases) {
        const std::string path = folder + "/animation.gif";
        const std::string label = std::to_string(entry.screen.width) + "x" + std::to_string(entry.screen.height);
        ASSERT_TRUE(writeGif(path, entry.sizes)) << label;
        const std::string file = readFile(path);
        GifPicture picture;
        std::string error;
        ASSERT_TRUE(decodeGif(file, &picture, &error)) << label << ": " << error;
        EXPECT_EQ(picture.width, entry.screen.width) << label;
        EXPECT_EQ(picture.height, entry.screen.height) << label;
        EXPECT_TRUE(picture.loopsForEver) << label;
        ASSERT_EQ(picture.frames.size(), entry.sizes.size()) << label;
        for (size_t index = 0; index < entry.sizes.size(); ++index) {
            const GifFrame& frame = picture.frames[index];
            EXPECT_EQ(frame.width, entry.sizes[index].width) << label << " frame " << index;
            EXPECT_EQ(frame.height, entry.sizes[index].height) << label << " frame " << index;
            EXPECT_EQ(frame.left, entry.places[index].left) << label << " frame " << index;
            EXPECT_EQ(frame.top, entry.places[index].top) << label << " frame " << index;
            EXPECT_EQ(frame.disposal, DISPOSE_BACKGROUND) << label << " frame " << index;
            EXPECT_EQ(frame.delay, 4) << label << " frame " << index;
            EXPECT_TRUE(frame.rgb == pattern(static_cast<int>(index), entry.sizes[index])) << label << " frame " << index;
        }
        bool piped = false;
        EXPECT_TRUE(throughPipe(folder, entry.sizes, &piped) == file) << label << ": the pipe got other bytes";
        EXPECT_TRUE(piped) << label;
        std::remove(path.c_str());
    }
    std::filesystem::remove_all(folder);
}

TEST(GifWriter, AFrameLargerThanAGifHoldsFailsTheOutputAndLeavesNoFile) {
    const std::string folder = scratchPath("gif-writer");
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/animation.gif";
    for (const std::vector<Size>& sizes : {std::vector<Size>{{2, 2}, {65536, 1}}, std::vector<Size>{{1, 65536}}}) {
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(writeGif(path, sizes));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "tarnive-capture: cannot write " + path + ": a frame is larger than a GIF holds (65535x65535)\n");
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
