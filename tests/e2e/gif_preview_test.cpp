// The animated preview: tarnive-capture --gif writes every presented frame at the display scale.
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "tests/e2e/x_session.h"

namespace {

std::string temporaryPath(const char* name) {
    char pattern[] = "/tmp/tarnive-gif-XXXXXX";
    const char* directory = mkdtemp(pattern);
    return std::string(directory != nullptr ? directory : "/tmp") + "/" + name;
}

bool loopsForEver(const SavedImage& first) {
    for (int index = 0; index + 1 < first.ExtensionBlockCount; ++index) {
        const ExtensionBlock& block = first.ExtensionBlocks[index];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
            const ExtensionBlock& data = first.ExtensionBlocks[index + 1];
            return data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
        }
    }
    return false;
}

// The GIF frame's colours at window pixel (x, y), against the 3x zoom of the bottom-first frame.
bool showsZoomedFrame(const SavedImage& image, const ColorMapObject* map, const std::string& frame) {
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 960; ++x) {
            const GifColorType colour = map->Colors[image.RasterBits[y * 960 + x]];
            const unsigned char* expected = reinterpret_cast<const unsigned char*>(&frame[((239 - y / 3) * 320 + x / 3) * 3]);
            if (colour.Red != expected[0] || colour.Green != expected[1] || colour.Blue != expected[2]) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

TEST(AnimatedPreview, EveryPresentedFrameAtTheDisplayScaleLooping) {
    const std::string gifPath = temporaryPath("preview.gif");
    const std::string framesPath = gifPath + ".frames";
    {
        Program capture(TARNIVE_CAPTURE,
                        {"--pointer", "700,400", "--pointer", "1000,600@3", "--passes", "5", "--gif", gifPath,
                         "--frames", framesPath},
                        "");
        ASSERT_TRUE(capture.waitForExit(30000));
        ASSERT_EQ(capture.exitStatus(), 0) << capture.errorOutput();
    }
    std::ifstream framesFile(framesPath, std::ios::binary);
    std::string frames((std::istreambuf_iterator<char>(framesFile)), std::istreambuf_iterator<char>());
    ASSERT_EQ(frames.size(), 5u * 230400u);

    int error = 0;
    GifFileType* gif = DGifOpenFileName(gifPath.c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 960);
    EXPECT_EQ(gif->SHeight, 720);
    ASSERT_EQ(gif->ImageCount, 5);
    EXPECT_TRUE(loopsForEver(gif->SavedImages[0]));
    for (int index = 0; index < gif->ImageCount; ++index) {
        const SavedImage& image = gif->SavedImages[index];
        ASSERT_EQ(image.ImageDesc.Width, 960);
        ASSERT_EQ(image.ImageDesc.Height, 720);
        const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(showsZoomedFrame(image, map, frames.substr(index * 230400u, 230400u))) << "frame " << index;
        GraphicsControlBlock timing;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, index, &timing), GIF_OK);
        EXPECT_EQ(timing.DelayTime, 4);
    }
    DGifCloseFile(gif, &error);
    unlink(gifPath.c_str());
    unlink(framesPath.c_str());
    rmdir(gifPath.substr(0, gifPath.rfind('/')).c_str());
}
