// The simulated desktop's depth test on the zoomed transfer: every fragment lies at depth 0, the
// clear sets 1, and a draw over part of the window leaves the rest at the cleared depth.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>

#include "platform/sim/sim_control.h"
#include "platform/window.h"
#include "raster/frame_buffer.h"
#include "tests/scenario/harness.h"

namespace {

void drawFrameOf(unsigned char value) {
    std::memset(FrameBuffer, value, frameBytes);
    glDrawPixels(frameColumns, frameRows, GL_RGB, GL_UNSIGNED_BYTE, FrameBuffer);
}

// The red byte the screen shows at (x, y) from the top left, after a swap.
int shownAt(int x, int y) {
    SwapBuffers(deviceContext);
    int width = 0;
    int height = 0;
    const unsigned char* shown = sim::shownImage(&width, &height);
    return shown[(static_cast<long>(y) * width + x) * 3];
}

struct Step {
    GLenum depthFunc;
    bool clearDepthFirst;
    unsigned char drawn;
    int expectedBottomLeft;
};

TEST(DepthTest, FragmentsAtDepthZeroPassAgainstTheClearAndWhatWasDrawn) {
    const struct {
        int windowScale;  // the client area is 320 x n by 240 x n; the transfer stays at zoom 1
        Step steps[4];
    } cases[] = {
        // The transfer covers the whole window: LESS passes once after a clear, LEQUAL always.
        {1, {{GL_LESS, true, 10, 10}, {GL_LESS, false, 20, 10}, {GL_LEQUAL, false, 30, 30}, {GL_LESS, true, 40, 40}}},
        // It covers a quarter of the window: the same there, while the rest keeps the clear.
        {2, {{GL_LESS, true, 10, 10}, {GL_LESS, false, 20, 10}, {GL_LEQUAL, false, 30, 30}, {GL_GREATER, true, 40, 30}}},
    };
    for (const auto& c : cases) {
        const ChildRun run = runInChild([&](FILE* out) {
            allocateBuffers();
            screenWidth = 1920;
            screenHeight = 1080;
            openScaledWindow(1);
            MoveWindow(windowHandle, 0, 0, 320 * c.windowScale, 240 * c.windowScale, TRUE);
            glPixelZoom(1.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            const int height = 240 * c.windowScale;
            for (const Step& step : c.steps) {
                if (step.clearDepthFirst) {
                    glClear(GL_DEPTH_BUFFER_BIT);
                }
                glDepthFunc(step.depthFunc);
                drawFrameOf(step.drawn);
                std::fprintf(out, "bottomLeft=%d\n", shownAt(0, height - 1));
                std::fprintf(out, "topRight=%d\n", shownAt(320 * c.windowScale - 1, 0));
            }
            return 0;
        });
        ASSERT_EQ(run.status, 0);
        const std::vector<std::string> bottomLeft = run.values("bottomLeft");
        ASSERT_EQ(bottomLeft.size(), 4u);
        for (size_t index = 0; index < 4; ++index) {
            EXPECT_EQ(bottomLeft[index], std::to_string(c.steps[index].expectedBottomLeft))
                << "window scale " << c.windowScale << ", step " << index;
            // Outside the transfer the colour stays the clear's; with full cover it is the drawn one.
            EXPECT_EQ(run.values("topRight")[index], c.windowScale == 1 ? bottomLeft[index] : "0");
        }
    }
}

}  // namespace
