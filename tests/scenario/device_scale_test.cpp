// The Wayland backend's device-scale rule, its copy of a software frame into wl_shm pixels, and the
// software table's pixel transfer at a device scale: pure pieces, without a compositor.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "platform/common/software_gl_calls.h"
#include "platform/common/software_gl_frame.h"
#include "platform/wayland/device_scale.h"
#include "platform/wayland/shm_pixels.h"

namespace {

struct ScaleCase {
    const char* what;
    device_scale::Output output;
    float device;
};

TEST(DeviceScale, FollowsTheFractionalScaleThenTheModeOverTheLogicalWidthThenTheOutputScale) {
    const ScaleCase cases[] = {
        {"nothing told", {1, 0, false, 0, 0}, 1.0f},
        {"wl_output.scale 2", {2, 0, false, 3840, 1920}, 2.0f},
        {"wl_output.scale 3 without xdg_output", {3, 0, true, 5760, 0}, 3.0f},
        {"fractional 1.5 with the viewporter", {2, 180, true, 1920, 1280}, 1.5f},
        {"fractional 1.25 over a whole ratio", {2, 150, true, 3840, 1920}, 1.25f},
        {"fractional without the viewporter is not used", {2, 180, false, 1920, 1280}, 2.0f},
        {"sway 1.7 at 1.5: scale 2, 1920 over 1280", {2, 0, true, 1920, 1280}, 1.5f},
        {"sway 1.7 at 1.75: 2000 over 1143", {2, 0, true, 2000, 1143}, 210 / 120.0f},
        {"a fractional ratio without the viewporter", {2, 0, false, 1920, 1280}, 2.0f},
        {"a whole ratio keeps wl_output.scale", {2, 0, true, 1920, 960}, 2.0f},
        {"a mode not yet told", {2, 0, true, 0, 1280}, 2.0f},
    };
    for (const ScaleCase& entry : cases) {
        EXPECT_EQ(device_scale::choose(entry.output), entry.device) << entry.what;
    }
}

TEST(DeviceScale, BufferSizesRoundAndWholeScalesNeedNoViewport) {
    EXPECT_EQ(device_scale::deviceSize(960, 1.5f), 1440);
    EXPECT_EQ(device_scale::deviceSize(321, 1.5f), 482);  // 481.5 rounds away from zero
    EXPECT_EQ(device_scale::deviceSize(320, 2.0f), 640);
    EXPECT_EQ(device_scale::deviceSize(0, 2.0f), 1);
    EXPECT_TRUE(device_scale::whole(2.0f));
    EXPECT_TRUE(device_scale::whole(1.0f));
    EXPECT_FALSE(device_scale::whole(1.5f));
    EXPECT_FALSE(device_scale::whole(1.25f));
}

TEST(ShmPixels, RowsTurnTopFirstAndEachPixelBecomesOneXrgbWord) {
    // 2x2, bottom row first: red, green below; blue, white above.
    const unsigned char rgb[] = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<uint32_t> words(2 * 3, 0x12345678u);
    shm_pixels::copyToXrgb(rgb, 2, 2, words.data(), 3);
    EXPECT_EQ(words, (std::vector<uint32_t>{0xFF0000FFu, 0xFFFFFFFFu, 0x12345678u, 0xFFFF0000u, 0xFF00FF00u,
                                            0x12345678u}));
}

// The software table draws into a target in device pixels: at 1.5 the program's zoom 2 is 3 device
// pixels a frame pixel, and its zoom 1 gives blocks of 1 and 2 by GL's centre rule.
TEST(SoftwareGlCalls, ThePixelTransferZoomsByTheDeviceScale) {
    software_gl::Context context = software_gl::initialContext();
    software_gl::Target target;
    software_gl::sizeTarget(target, 6, 1);
    software_gl_calls::bind(&context, &target, 1.5f);
    const GlCalls& gl = *software_gl_calls::calls();
    // Four pixels 10, 20, 30, 40 (grey), one row padded to 4 bytes.
    const unsigned char row[12] = {10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40};
    gl.drawPixels(4, 1, GL_RGB, GL_UNSIGNED_BYTE, row);
    std::vector<unsigned char> columns;
    for (int x = 0; x < 6; ++x) {
        columns.push_back(target.colour[x * 3]);
    }
    EXPECT_EQ(columns, (std::vector<unsigned char>{10, 20, 20, 30, 40, 40}));
    software_gl::sizeTarget(target, 7, 1);
    gl.pixelZoom(2.0f, 2.0f);
    gl.drawPixels(2, 1, GL_RGB, GL_UNSIGNED_BYTE, row);
    columns.clear();
    for (int x = 0; x < 7; ++x) {
        columns.push_back(target.colour[x * 3]);
    }
    EXPECT_EQ(columns, (std::vector<unsigned char>{10, 10, 10, 20, 20, 20, 0}));
    EXPECT_EQ(context.drawing.zoomX, 2.0f) << "the context keeps the program's zoom";
    // Without a context nothing is drawn.
    software_gl_calls::unbind();
    software_gl::sizeTarget(target, 7, 1);
    gl.drawPixels(2, 1, GL_RGB, GL_UNSIGNED_BYTE, row);
    EXPECT_EQ(target.colour[0], 0);
}

// Through the software table at a device scale, a clear and one covering draw at a whole device
// zoom are kept as the source, and zoomed straight into XRGB words they are the words of the
// directly drawn frame; a fractional device zoom is drawn directly.
TEST(ShmPixels, ASourceZoomedIntoTheBufferIsTheDirectlyDrawnFrame) {
    struct Case {
        float deviceScale;
        float zoom;
        bool kept;
    };
    const Case cases[] = {{1, 1, true}, {1, 3, true}, {2, 1, true}, {2, 2, true}, {3, 1, true},
                          {1.5f, 2, true}, {1.5f, 1, false}, {1.25f, 3, false}};
    const int width = 9;
    const int height = 5;
    const size_t rowBytes = (width * 3 + 3) / 4 * 4;
    std::vector<unsigned char> source(rowBytes * height, 0xEE);
    for (size_t index = 0; index < source.size(); ++index) {
        if (index % rowBytes < width * 3) {
            source[index] = static_cast<unsigned char>(index * 29 + 3);
        }
    }
    for (const Case& entry : cases) {
        const float deviceZoom = entry.zoom * entry.deviceScale;
        // The window's device size: the zoomed frame, its last pixels cut.
        const int deviceWidth = static_cast<int>(width * deviceZoom) - 1;
        const int deviceHeight = static_cast<int>(height * deviceZoom) - 1;
        software_gl::Context context = software_gl::initialContext();
        software_gl::Target target;
        software_gl::sizeTarget(target, deviceWidth, deviceHeight);
        software_gl_calls::bind(&context, &target, entry.deviceScale);
        const GlCalls& gl = *software_gl_calls::calls();
        gl.clearColor(0.2f, 0.4f, 0.6f, 0);
        gl.enable(GL_DEPTH_TEST);
        gl.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.pixelZoom(entry.zoom, entry.zoom);
        gl.drawPixels(width, height, GL_RGB, GL_UNSIGNED_BYTE, source.data());
        software_gl_calls::unbind();

        software_gl::Target direct;
        software_gl::sizeTarget(direct, deviceWidth, deviceHeight);
        software_gl::State state = context.drawing;
        software_gl::clear(state, direct, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        state.zoomX = state.zoomY = deviceZoom;
        software_gl::drawPixels(state, direct, width, height, GL_RGB, GL_UNSIGNED_BYTE, source.data());
        std::vector<uint32_t> expected(static_cast<size_t>(deviceWidth) * deviceHeight, 0);
        shm_pixels::copyToXrgb(direct.colour.data(), deviceWidth, deviceHeight, expected.data(), deviceWidth);

        std::vector<uint32_t> words(expected.size(), 0);
        software_gl::ZoomedSource frame;
        ASSERT_EQ(software_gl::zoomedSource(target, frame), entry.kept) << entry.deviceScale << " x " << entry.zoom;
        if (entry.kept) {
            shm_pixels::zoomToXrgb(frame.rows, frame.rowBytes, frame.zoom, deviceWidth, deviceHeight, words.data(),
                                   deviceWidth);
        } else {
            shm_pixels::copyToXrgb(software_gl::colourOf(target), deviceWidth, deviceHeight, words.data(),
                                   deviceWidth);
        }
        EXPECT_EQ(words, expected) << entry.deviceScale << " x " << entry.zoom;
    }
}

}  // namespace
