// The window procedure, the GL view and state of a new context, and the zoomed transfer of the
// frame buffer into the window.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>

#include "platform/presentation.h"
#include "platform/sim/sim_control.h"
#include "platform/window.h"
#include "raster/frame_buffer.h"
#include "tests/scenario/harness.h"

namespace {

// A frame in which every pixel differs from its neighbours: red from the column, green from the
// stored row, blue from both.
void fillPattern() {
    // Red wraps at 256 and 256 * 7 is a multiple of 256, so columns 0 and 256 of a row are equal.
    // Side by side, pixels still differ: one column on changes red by 1 and blue by 7, one row on
    // changes green by 1 and blue by 13, all modulo 256.
    for (int stored = 0; stored < frameRows; ++stored) {
        for (int column = 0; column < frameColumns; ++column) {
            unsigned char* pixel = FrameBuffer + (stored * frameColumns + column) * 3;
            pixel[0] = static_cast<unsigned char>(column);
            pixel[1] = static_cast<unsigned char>(stored);
            pixel[2] = static_cast<unsigned char>((column * 7 + stored * 13) & 0xff);
        }
    }
}

// Opens the window at the scale, presents the pattern once and compares what the screen shows.
int checkPresentedPattern(FILE* out, int scale) {
    // The pattern is written through FrameBuffer, so the buffers must exist before it is filled.
    allocateBuffers();
    fillPattern();
    // The window is centred on this screen, so the size is set before it opens. At scale 5 it is
    // 1600x1200, taller than the screen, and is still compared in full.
    screenWidth = 1920;
    screenHeight = 1080;
    openScaledWindow(scale);
    presentFrame();
    int width = 0;
    int height = 0;
    const unsigned char* shown = sim::shownImage(&width, &height);
    std::fprintf(out, "size=%dx%d\n", width, height);
    long mismatches = 0;
    // At scale 3 window row 0 is compared with stored row 239 and row 719 with stored row 0, since
    // 719 / 3 is 239; window columns 957 to 959 all take buffer column 319.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Window row y from the top shows buffer row y / scale, stored as row 239 - that.
            const unsigned char* expected = FrameBuffer + ((239 - y / scale) * frameColumns + x / scale) * 3;
            const unsigned char* actual = shown + (static_cast<long>(y) * width + x) * 3;
            // Counts a pixel once, however many of its channels differ.
            mismatches += (expected[0] != actual[0] || expected[1] != actual[1] || expected[2] != actual[2]) ? 1 : 0;
        }
    }
    std::fprintf(out, "mismatches=%ld\n", mismatches);
    // The first stored row is the bottom row of the window.
    const unsigned char* bottomLeft = shown + static_cast<long>(height - 1) * width * 3;
    std::fprintf(out, "bottomLeft=%d %d %d\n", bottomLeft[0], bottomLeft[1], bottomLeft[2]);
    return 0;
}

// The scales run in separate children, so no window or zoom is carried from one to the next.
TEST(Presentation, EachBufferPixelBecomesAScaleByScaleBlockFirstRowAtTheBottom) {
    for (int scale = 1; scale <= 5; ++scale) {
        const ChildRun run = runInChild([&](FILE* out) { return checkPresentedPattern(out, scale); });
        EXPECT_EQ(run.value("size"), std::to_string(320 * scale) + "x" + std::to_string(240 * scale));
        EXPECT_EQ(run.value("mismatches"), "0") << "scale " << scale;
        // Stored row 0, column 0 is black in the pattern. A picture shown upside down would have
        // stored row 239 here, giving 0 239 35, because 239 * 13 is 3107 and its low byte is 35.
        EXPECT_EQ(run.value("bottomLeft"), "0 0 0") << "scale " << scale;
    }
}

TEST(Presentation, ADisplayScaleOutsideOneToFiveMakesNoZoomCall) {
    const ChildRun run = runInChild([](FILE* out) {
        allocateBuffers();
        openGlWindow("Tarnive", 640, 480, 0, 0, 16);
        // The valid scale comes first and makes the one zoom call. The count runs on through the
        // loop, so a call for 0, 6 or -1 would show as a 2 in the first number.
        for (int scale : {2, 0, 6, -1}) {
            DisplayScale = scale;
            presentFrame();
            const sim::GlState* state = sim::glState();
            std::fprintf(out, "zoom%d=%d %g\n", scale, state->zoomCalls, state->zoomX);
        }
        return 0;
    });
    EXPECT_EQ(run.value("zoom2"), "1 2");
    EXPECT_EQ(run.value("zoom0"), "1 2");  // the zoom stays as last set
    EXPECT_EQ(run.value("zoom6"), "1 2");
    EXPECT_EQ(run.value("zoom-1"), "1 2");
}

TEST(Presentation, PresentingWithNoWindowShowsNothing) {
    const ChildRun run = runInChild([](FILE* out) {
        allocateBuffers();
        presentFrame();
        int width = 0;
        int height = 0;
        std::fprintf(out, "shown=%d\nswaps=%d\n", sim::shownImage(&width, &height) != nullptr, sim::swapCount());
        return 0;
    });
    EXPECT_EQ(run.value("shown"), "0");
    // The swap is counted although there is no image to show for it.
    EXPECT_EQ(run.value("swaps"), "1");
}

TEST(GlState, ANewContextGetsItsFixedStateAndView) {
    const ChildRun run = runInChild([](FILE* out) {
        openGlWindow("Tarnive", 960, 720, 480, 180, 16);
        const sim::GlState* state = sim::glState();
        std::fprintf(out, "clear=%g %g %g %g %g\n", state->clearColor[0], state->clearColor[1], state->clearColor[2],
                     state->clearColor[3], state->clearDepth);
        std::fprintf(out, "caps=%d %d %d %d %d\n", state->depthTest, state->texture2d, state->light1, state->lighting,
                     state->blend);
        std::fprintf(out, "depthFunc=0x%x\nshade=0x%x\n", state->depthFunc, state->shadeModel);
        // 17 significant digits identify a double exactly, so the expected text shows values that
        // passed through single precision: 960 / 720 as a float is 1.3333333730697632 and 0.1 is
        // 0.10000000149011612.
        std::fprintf(out, "perspective=%.17g %.17g %.17g %.17g\n", state->perspective[0], state->perspective[1],
                     state->perspective[2], state->perspective[3]);
        return 0;
    });
    EXPECT_EQ(run.value("clear"), "0 0 0 0.5 1");
    EXPECT_EQ(run.value("caps"), "1 1 1 0 0");  // lighting and blending are never enabled
    // 0x203 is GL_LEQUAL, and 0x1d01 below is GL_SMOOTH.
    EXPECT_EQ(run.value("depthFunc"), "0x203");
    EXPECT_EQ(run.value("shade"), "0x1d01");
    EXPECT_EQ(run.value("perspective"), "45 1.3333333730697632 0.10000000149011612 100");
}

TEST(GlState, ClearingFillsTheWindowWithTheClearColour) {
    const ChildRun run = runInChild([](FILE* out) {
        allocateBuffers();
        openGlWindow("Tarnive", 320, 240, 0, 0, 16);
        // Set after the window opens, because a new context is given its own clear colour and
        // would replace this one.
        glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
        clearFrame();
        // Swaps directly instead of through presentFrame, which would draw the frame buffer over
        // the cleared colour.
        SwapBuffers(deviceContext);
        int width = 0;
        int height = 0;
        const unsigned char* shown = sim::shownImage(&width, &height);
        std::fprintf(out, "pixel=%d %d %d\n", shown[0], shown[1], shown[2]);
        // The clear colour must not end up in the frame buffer: a single byte other than 0 there
        // fails the test.
        long nonZero = 0;
        for (int index = 0; index < frameBytes; ++index) {
            nonZero += FrameBuffer[index] != 0 ? 1 : 0;
        }
        std::fprintf(out, "nonZero=%ld\n", nonZero);
        return 0;
    });
    // Half intensity is 127.5 of 255 and is shown as 128.
    EXPECT_EQ(run.value("pixel"), "255 128 0");
    EXPECT_EQ(run.value("nonZero"), "0");
}

struct ProcedureCase {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const char* expected;  // "result|default calls|quit posted|screen saver starts|window alive"
};

TEST(WindowProcedure, HandlesItsMessagesAndPassesTheRestOn) {
    // A close request posts a quit but leaves the window alive. The screen saver and monitor power
    // commands are answered with 0 and kept from the default handling, so no screen saver starts.
    const ProcedureCase cases[] = {
        {WM_ACTIVATE, WA_ACTIVE, 0, "0|0|0|0|1"},
        {WM_KEYDOWN, VK_ESCAPE, 0, "0|0|0|0|1"},
        {WM_KEYUP, VK_ESCAPE, 0, "0|0|0|0|1"},
        {WM_CLOSE, 0, 0, "0|0|1|0|1"},
        {WM_SYSCOMMAND, SC_SCREENSAVE, 0, "0|0|0|0|1"},
        {WM_SYSCOMMAND, SC_MONITORPOWER, 2, "0|0|0|0|1"},
        // Other commands get the default handling: the close command comes back as a close
        // request, which only queues a quit.
        {WM_SYSCOMMAND, SC_CLOSE, 0, "0|1|1|0|1"},
        {WM_SYSCOMMAND, SC_MINIMIZE, 0, "0|1|0|0|1"},
        {WM_PAINT, 0, 0, "0|1|0|0|1"},
    };
    for (const ProcedureCase& procedureCase : cases) {
        const ChildRun run = runInChild([&](FILE* out) {
            openGlWindow("Tarnive", 320, 240, 0, 0, 16);
            // The trace is on for this one call only, so default handling during the opening of
            // the window is not counted.
            sim::setTrace(out);
            const LRESULT result = windowProc(windowHandle, procedureCase.message, procedureCase.wParam, procedureCase.lParam);
            sim::setTrace(nullptr);
            MSG message;
            // The message is looked at only if one was taken from the queue; otherwise its fields
            // were never filled in.
            const bool quit = PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) && message.message == WM_QUIT;
            // The second field is a placeholder: the number of default calls is known only from
            // the trace, which the parent counts afterwards.
            std::fprintf(out, "outcome=%ld|%d|%d|%d|%d\n", static_cast<long>(result), 0, quit ? 1 : 0,
                         sim::screenSaverStarts(), sim::liveWindows());
            return 0;
        });
        std::string outcome = run.value("outcome");
        const std::string defaults = std::to_string(run.count("DefWindowProcA("));
        // Puts the count in place of the one character after the first bar: with one
        // DefWindowProcA line, 0|0|1|0|1 becomes 0|1|1|0|1.
        outcome.replace(outcome.find('|') + 1, 1, defaults);
        EXPECT_EQ(outcome, procedureCase.expected) << "message 0x" << std::hex << procedureCase.message << " "
                                                   << procedureCase.wParam;
    }
}

TEST(WindowProcedure, ASizeMessageSetsTheViewForTheNewClientSize) {
    struct SizeCase {
        int width;
        int height;
        const char* expected;
    };
    const SizeCase cases[] = {
        {640, 480, "0 0 640 480|1.3333333730697632"},
        {640, 0, "0 0 640 1|640"},  // no height: one pixel high, aspect width / 1
        {0, 480, "0 0 0 480|0"},
    };
    for (const SizeCase& sizeCase : cases) {
        const ChildRun run = runInChild([&](FILE* out) {
            // This window has the same aspect as 640x480, so in the first case only the viewport
            // tells the new view from the one set at opening.
            openGlWindow("Tarnive", 320, 240, 0, 0, 16);
            // The width travels in the low word of the parameter and the height in the high word.
            windowProc(windowHandle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(sizeCase.width, sizeCase.height));
            const sim::GlState* state = sim::glState();
            std::fprintf(out, "view=%d %d %d %d|%.17g\n", state->viewport[0], state->viewport[1], state->viewport[2],
                         state->viewport[3], state->perspective[1]);
            return 0;
        });
        EXPECT_EQ(run.value("view"), sizeCase.expected) << sizeCase.width << "x" << sizeCase.height;
    }
}

}  // namespace
