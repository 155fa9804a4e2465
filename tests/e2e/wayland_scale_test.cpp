// The demo as a native Wayland client on scaled outputs: each frame pixel must cover a whole block
// of device pixels (blocks at most one device pixel apart where the scale is fractional), never a
// buffer the compositor enlarged. The compositors run without Xwayland, nested in a private Xvfb,
// and the picture is read from the outer Xvfb's screen, where the output shows in device pixels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "tests/e2e/compositor.h"
#include "tests/e2e/x_session.h"

#include <X11/extensions/XTest.h>

namespace {

// As in the capture tool: a 960x720 window with the pointer 530,240 from its top-left.
const int capturePointerX = 1010;
const int capturePointerY = 420;
const int pointerOffsetX = 530;
const int pointerOffsetY = 240;

bool installed(const std::string& name) {
    const std::string binary = name == "kwin" ? "kwin_wayland" : name;
    return access(("/usr/bin/" + binary).c_str(), X_OK) == 0;
}

// Where each of `count` source pixels begins in `size` device pixels: the device pixels whose
// centres the zoomed source pixel covers, a centre on the edge between two (every other one at
// 4.5) going to the upper one, as GL's pixel transfer has it. Checked: neighbouring blocks differ
// by at most one pixel.
bool blockStarts(int count, int size, std::vector<int>* starts, std::string* why) {
    starts->clear();
    const double zoom = static_cast<double>(size) / count;
    for (int index = 0; index <= count; ++index) {
        starts->push_back(static_cast<int>(std::ceil(zoom * index - 0.5)));
    }
    int smallest = size;
    int largest = 0;
    for (int index = 0; index < count; ++index) {
        smallest = std::min(smallest, (*starts)[index + 1] - (*starts)[index]);
        largest = std::max(largest, (*starts)[index + 1] - (*starts)[index]);
    }
    if (smallest < 1 || largest - smallest > 1) {
        *why = "blocks of " + std::to_string(smallest) + " to " + std::to_string(largest) + " pixels";
        return false;
    }
    return true;
}

// The 320x240 frame (bottom row first, as the capture tool writes it) that a picture of
// width x height device pixels (top row first) shows, when every frame pixel is one uniform block
// of them. The rows' blocks are spread from the bottom, where GL's row 0 is.
::testing::AssertionResult enlargedFrame(const std::vector<unsigned char>& picture, int width, int height,
                                         std::string* frame) {
    std::vector<int> columns;
    std::vector<int> rows;
    std::string why;
    if (!blockStarts(320, width, &columns, &why) || !blockStarts(240, height, &rows, &why)) {
        return ::testing::AssertionFailure() << why;
    }
    frame->assign(230400, '\0');
    for (int row = 0; row < 240; ++row) {
        // Frame row `row` from the top is row 239 - row from the bottom.
        const int top = height - rows[240 - row];
        const int end = height - rows[239 - row];
        for (int column = 0; column < 320; ++column) {
            const size_t first = (static_cast<size_t>(top) * width + columns[column]) * 3;
            for (int y = top; y < end; ++y) {
                for (int x = columns[column]; x < columns[column + 1]; ++x) {
                    const size_t at = (static_cast<size_t>(y) * width + x) * 3;
                    if (picture[at] != picture[first] || picture[at + 1] != picture[first + 1] ||
                        picture[at + 2] != picture[first + 2]) {
                        return ::testing::AssertionFailure()
                               << "frame pixel " << column << "," << row << " is not one colour at device pixel " << x
                               << "," << y;
                    }
                }
            }
            const size_t to = (static_cast<size_t>(239 - row) * 320 + column) * 3;
            (*frame)[to] = static_cast<char>(picture[first]);
            (*frame)[to + 1] = static_cast<char>(picture[first + 1]);
            (*frame)[to + 2] = static_cast<char>(picture[first + 2]);
        }
    }
    return ::testing::AssertionSuccess();
}

struct ScaledOutput {
    const char* compositor;
    const char* scale;  // as the compositor's setting says it
    float device;       // the device scale the demo should draw at
    int x;              // where the compositor places the window, in device pixels, where its dark
    int y;              // background hides the picture's black edges (-1: found on the screen)
};

void PrintTo(const ScaledOutput& output, std::ostream* out) { *out << output.compositor << " at " << output.scale; }

int deviceSize(int logical, float scale) { return static_cast<int>(std::lround(logical * static_cast<double>(scale))); }

// One compositor with its output scaled, and the demo on it.
class ScaledSession {
public:
    explicit ScaledSession(const ScaledOutput& output) : output_(output) {
        if (!installed(output.compositor)) {
            skip_ = std::string(output.compositor) + " is not installed (scripts/test.sh installs it)";
            return;
        }
        session_.reset(new NestedCompositor(output.compositor, 0, false, output.scale));
        skip_ = session_->unavailable();
    }
    const std::string& skip() const { return skip_; }
    NestedCompositor& session() { return *session_; }
    Geometry screen() const { return Geometry{0, 0, session_->outputWidth(), session_->outputHeight()}; }

    // The demo started with that presenter, once the output shows nothing new; the demo's
    // requests are traced (WAYLAND_DEBUG) to its standard error.
    void start(const std::string& present) {
        before_ = readScreen(session_->seat(), screen());
        waitUntil(
            [&] {
                sleepFor(300);
                std::vector<unsigned char> now = readScreen(session_->seat(), screen());
                const bool steady = now == before_;
                before_.swap(now);
                return steady;
            },
            10000);
        std::vector<std::string> environment = session_->waylandClientEnvironment();
        environment.push_back("TARNIVE_BACKEND=wayland");
        environment.push_back("TARNIVE_PRESENT=" + present);
        environment.push_back("WAYLAND_DEBUG=client");
        demo_.reset(new Program(TARNIVE_BINARY, {}, "", environment));
    }

    // Where the output shows the window, once it has shown it at its device size and it stays.
    bool waitForWindow(Geometry* placed) {
        const int width = deviceSize(960, output_.device);
        const int height = deviceSize(720, output_.device);
        Geometry last = {0, 0, 0, 0};
        int steady = 0;
        const bool found = waitUntil(
            [&] {
                if (!demo_->running()) {
                    return false;
                }
                Geometry now =
                    changedArea(before_, readScreen(session_->seat(), screen()), screen().width, screen().height);
                if (output_.x >= 0 && now.width > 0) {
                    now = Geometry{output_.x, output_.y, width, height};
                }
                steady = now == last && now.width == width && now.height == height ? steady + 1 : 0;
                last = now;
                return steady >= 3;
            },
            20000);
        *placed = last;
        return found;
    }

    // The pointer on the window where the capture tool's is on its own, in device pixels.
    void pointAsTheCaptureTool(const Geometry& placed) {
        const int x = placed.x + deviceSize(pointerOffsetX, output_.device);
        const int y = placed.y + deviceSize(pointerOffsetY, output_.device);
        movePointer(session_->seat(), x - 1, y);
        XTestFakeRelativeMotionEvent(session_->seat(), 1, 0, CurrentTime);
        XSync(session_->seat(), False);
    }

    bool endWithEscape() {
        for (int attempt = 0; attempt < 10 && demo_->running(); ++attempt) {
            pressKey(session_->seat(), "Escape", true);
            waitUntil([&] { return !demo_->running(); }, 1000);
            pressKey(session_->seat(), "Escape", false);
        }
        return !demo_->running();
    }

    Program& demo() { return *demo_; }

private:
    ScaledOutput output_;
    std::string skip_;
    std::unique_ptr<NestedCompositor> session_;
    std::unique_ptr<Program> demo_;
    std::vector<unsigned char> before_;
};

// The demo's buffers are the window's size in device pixels: its wl_shm buffers as it makes them
// (libwayland's trace: "wl_shm_pool@N.create_buffer(new id wl_buffer@M, 0, W, H, ...").
bool madeBufferOf(const std::string& trace, int width, int height) {
    return trace.find(".create_buffer(new id wl_buffer@") != std::string::npos &&
           trace.find(", 0, " + std::to_string(width) + ", " + std::to_string(height) + ", ") != std::string::npos;
}

// Within 5 s the window shows one of the capture tool's frames, every frame pixel a block of
// device pixels.
::testing::AssertionResult showsACaptureFrame(Display* seat, const Geometry& placed,
                                              const std::unordered_set<std::string>& frames) {
    ::testing::AssertionResult shown = ::testing::AssertionFailure();
    waitUntil(
        [&] {
            std::string frame;
            shown = enlargedFrame(readScreen(seat, placed), placed.width, placed.height, &frame);
            if (shown && frames.count(frame) == 0) {
                shown = ::testing::AssertionFailure() << "the window shows no frame that tarnive-capture rendered";
            }
            return bool(shown);
        },
        5000);
    return shown;
}

class DemoOnScaledOutput : public ::testing::TestWithParam<ScaledOutput> {};

}  // namespace

TEST_P(DemoOnScaledOutput, EveryFramePixelIsAWholeBlockOfDevicePixels) {
    const ScaledOutput& output = GetParam();
    ScaledSession scaled(output);
    if (!scaled.skip().empty()) {
        GTEST_SKIP() << scaled.skip();
    }
    ASSERT_TRUE(scaled.session().ready()) << output.compositor << " did not start:\n" << scaled.session().log();
    const std::unordered_set<std::string> frames = captureFrames(capturePointerX, capturePointerY);
    ASSERT_FALSE(frames.empty());
    scaled.start("pixels");
    Geometry placed = {0, 0, 0, 0};
    ASSERT_TRUE(scaled.waitForWindow(&placed))
        << "no window of " << deviceSize(960, output.device) << "x" << deviceSize(720, output.device)
        << " device pixels shown (last seen " << describe(placed) << ")\n"
        << scaled.session().log();
    std::printf("measured on %s at %s: the window %s\n", output.compositor, output.scale, describe(placed).c_str());
    EXPECT_TRUE(madeBufferOf(scaled.demo().errorOutput(), placed.width, placed.height))
        << "the buffers are drawn at the device size";
    scaled.pointAsTheCaptureTool(placed);
    EXPECT_TRUE(showsACaptureFrame(scaled.session().seat(), placed, frames));
    EXPECT_TRUE(scaled.endWithEscape()) << "Escape ends it";
    EXPECT_EQ(scaled.demo().exitStatus(), 0);
}

// Sway 1.7 offers the viewporter but no fractional scale: at 1.5 it tells wl_output.scale 2, and
// the mode over xdg_output's logical width says 1.5. KWin is given its scale on its command line,
// and centres the window on its 1280x720 logical output.
INSTANTIATE_TEST_SUITE_P(Outputs, DemoOnScaledOutput,
                         ::testing::Values(ScaledOutput{"sway", "2", 2.0f, -1, -1},
                                           ScaledOutput{"sway", "1.5", 1.5f, -1, -1},
                                           ScaledOutput{"kwin", "1.5", 1.5f, 240, 0}),
                         [](const ::testing::TestParamInfo<ScaledOutput>& info) {
                             std::string name = std::string(info.param.compositor) + "_at_" + info.param.scale;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// Presented through wl_shm from the software table and through EGL (Mesa's own rasterizer, with
// the driver table's viewport and zoom scaled), the window shows the same picture: a frame of the
// capture tool's, each pixel the same block of device pixels, on the same device pixels (the spin
// moves on from pass to pass, so the two runs' frames are compared on one layout of blocks, not
// to each other). At 1.5 every other block edge is a tie, which Mesa alone would split unevenly.
TEST(DemoOnScaledOutputBothWays, ThePixelAndTheGlPresenterShowTheSamePicture) {
    const ScaledOutput output = {"sway", "1.5", 1.5f, -1, -1};
    const std::unordered_set<std::string> frames = captureFrames(capturePointerX, capturePointerY);
    ASSERT_FALSE(frames.empty());
    std::vector<Geometry> windows;
    for (const char* present : {"pixels", "gl"}) {
        ScaledSession scaled(output);
        if (!scaled.skip().empty()) {
            GTEST_SKIP() << scaled.skip();
        }
        ASSERT_TRUE(scaled.session().ready()) << "sway did not start:\n" << scaled.session().log();
        scaled.start(present);
        Geometry placed = {0, 0, 0, 0};
        ASSERT_TRUE(scaled.waitForWindow(&placed))
            << present << ": no window shown (last seen " << describe(placed) << ")\n"
            << scaled.demo().errorOutput().substr(0, 2000);
        windows.push_back(placed);
        scaled.pointAsTheCaptureTool(placed);
        EXPECT_TRUE(showsACaptureFrame(scaled.session().seat(), placed, frames)) << present;
        EXPECT_TRUE(scaled.endWithEscape()) << present << ": Escape ends it";
    }
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(describe(windows[0]), describe(windows[1])) << "both windows are the same device pixels";
}
