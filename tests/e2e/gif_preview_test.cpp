// The animated preview: tarnive-capture --gif writes every presented frame at the display scale.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

#include "tests/e2e/x_session.h"
#include "tests/scenario/capture_run.h"
#include "tests/scenario/gif_reading.h"

namespace {

// Each call makes a new directory, so a second file belongs beside the first path rather than in
// another call.
std::string temporaryPath(const char* name) {
    // A writable array, because mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/tarnive-gif-XXXXXX";
    const char* directory = mkdtemp(pattern);
    return std::string(directory != nullptr ? directory : "/tmp") + "/" + name;
}

// The frame's pixels against the 3x zoom of the bottom-first frame buffer.
bool showsZoomedFrame(const GifFrame& image, const std::string& frame) {
    std::string shown;
    // The comparison runs only if the 3x reduction succeeded, so a picture that can't be reduced
    // counts as a mismatch.
    return frameFromWindow(image.rgb, 3, &shown) && shown == frame;
}

}  // namespace

TEST(AnimatedPreview, EveryPresentedFrameAtTheDisplayScaleLooping) {
    const std::string gifPath = temporaryPath("preview.gif");
    // Shares the GIF's directory, so removing both files leaves it empty for rmdir.
    const std::string framesPath = gifPath + ".frames";
    {
        Program capture(TARNIVE_CAPTURE,
                        {"--pointer", "700,400", "--pointer", "1000,600@3", "--passes", "5", "--gif", gifPath,
                         "--frames", framesPath},
                        "");
        ASSERT_TRUE(capture.waitForExit(30000));
        ASSERT_EQ(capture.exitStatus(), 0) << capture.errorOutput();
    }
    const std::string frames = readFile(framesPath);
    // One frame is 320 x 240 pixels at 3 bytes, 230400 bytes; the exact total keeps every substr
    // below within the data.
    ASSERT_EQ(frames.size(), 5u * 230400u);

    GifPicture gif;
    std::string error;
    ASSERT_TRUE(decodeGif(readFile(gifPath), &gif, &error)) << error;
    EXPECT_EQ(gif.width, 960);
    EXPECT_EQ(gif.height, 720);
    ASSERT_EQ(gif.frames.size(), 5u);
    EXPECT_TRUE(gif.loopsForEver);
    for (size_t index = 0; index < gif.frames.size(); ++index) {
        const GifFrame& image = gif.frames[index];
        ASSERT_EQ(image.width, 960);
        ASSERT_EQ(image.height, 720);
        // Raw frames lie back to back, so frame 2 starts at byte 460800.
        EXPECT_TRUE(showsZoomedFrame(image, frames.substr(index * 230400u, 230400u))) << "frame " << index;
        EXPECT_EQ(image.delay, 4);
    }
    unlink(gifPath.c_str());
    unlink(framesPath.c_str());
    // Cutting at the last slash recovers the directory; rmdir removes only an empty one, hence the
    // unlinks first.
    rmdir(gifPath.substr(0, gifPath.rfind('/')).c_str());
}
