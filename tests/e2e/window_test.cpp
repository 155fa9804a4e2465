// The demo's window on a real X server: where it opens, what it shows, and the window keys.
// GoogleTest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <memory>

#include "tests/e2e/x_session.h"

namespace {

const Geometry centredAtScale3 = {480, 180, 960, 720};

std::vector<long> longProperty(Display* display, Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, AnyPropertyType, &type,
                           &format, &items, &after, &data) == Success &&
        format == 32) {
        const long* longs = reinterpret_cast<const long*>(data);
        values.assign(longs, longs + items);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return values;
}

// The pointer's current shape as the server draws it: invisible when every pixel is transparent.
bool pointerInvisible(Display* display) {
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) {
        return false;
    }
    bool invisible = true;
    for (int index = 0; index < image->width * image->height; ++index) {
        invisible = invisible && (image->pixels[index] >> 24) == 0;
    }
    XFree(image);
    return invisible;
}

}  // namespace

TEST(DemoWindow, OpensCentredUndecoratedFocusedAndShowsTheCapturedFrames) {
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    movePointer(display, 700, 400);
    const std::unordered_set<std::string> frames = captureFrames(700, 400);
    ASSERT_FALSE(frames.empty());
    std::unique_ptr<Program> demo(startDemo(server));

    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", centredAtScale3, 10000)) << demo->errorOutput();
    const Window window = findWindowNamed(display, "Tarnive");
    EXPECT_TRUE(waitUntil([&] { return focusedWindow(display) == window; }, 2000)) << "it takes the focus";
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
    EXPECT_FALSE(attributes.override_redirect) << "a normal window, so that a desktop lists and focuses it";
    const std::vector<long> motif = longProperty(display, window, "_MOTIF_WM_HINTS");
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[0] & 2, 2) << "decorations are given";
    EXPECT_EQ(motif[2], 0) << "and there are none";
    XSizeHints hints;
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display, window, &hints, &supplied));
    EXPECT_EQ(hints.flags & (PMinSize | PMaxSize | USPosition), PMinSize | PMaxSize | USPosition);
    EXPECT_EQ(hints.min_width, 960);
    EXPECT_EQ(hints.max_width, 960);
    EXPECT_EQ(hints.min_height, 720);
    EXPECT_EQ(hints.max_height, 720);

    // The spin angle of the moment is unknown; each read must be one of the 361 frames.
    sleepFor(200);
    for (int read = 0; read < 3; ++read) {
        EXPECT_TRUE(showsOneOf(display, centredAtScale3, 3, frames)) << "read " << read;
        sleepFor(37);
    }
    endDemoWithEscape(display, *demo);
}

TEST(DemoWindow, MovingThePointerMovesTheTitleLabel) {
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    const std::unordered_set<std::string> framesAtFirst = captureFrames(700, 400);
    const std::unordered_set<std::string> framesAtSecond = captureFrames(1200, 700);
    movePointer(display, 700, 400);
    std::unique_ptr<Program> demo(startDemo(server));
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", centredAtScale3, 10000)) << demo->errorOutput();
    // The first frame may still be on its way when the window appears, and a loaded machine may
    // take a while to show the next one: wait for the picture rather than read it at a fixed time.
    EXPECT_TRUE(waitUntil([&] { return bool(showsOneOf(display, centredAtScale3, 3, framesAtFirst)); }, 3000));

    movePointer(display, 1200, 700);
    EXPECT_TRUE(waitUntil([&] { return bool(showsOneOf(display, centredAtScale3, 3, framesAtSecond)); }, 3000));
    EXPECT_FALSE(showsOneOf(display, centredAtScale3, 3, framesAtFirst));
    endDemoWithEscape(display, *demo);
}

TEST(DemoWindow, F1RebuildsAtScaleOneAndF5AtScaleFive) {
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    movePointer(display, 900, 500);
    // The capture run rebuilds at scale 1 after its first pass, as F1 does here.
    const std::unordered_set<std::string> framesAtScale1 = captureFrames(900, 500, {"F1@1"}, 362);
    std::unique_ptr<Program> demo(startDemo(server));
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", centredAtScale3, 10000)) << demo->errorOutput();

    holdKey(display, "F1", 300);
    const Geometry centredAtScale1 = {800, 420, 320, 240};
    ASSERT_NE(waitForSteadyWindowAt(display, "Tarnive", centredAtScale1, 5000), 0u);
    EXPECT_TRUE(showsOneOf(display, centredAtScale1, 1, framesAtScale1));

    holdKey(display, "F5", 300);
    EXPECT_TRUE(waitForWindowAt(display, "Tarnive", Geometry{160, -60, 1600, 1200}, 5000));
    endDemoWithEscape(display, *demo);
}

TEST(DemoWindow, MMovesTheWindowToThePointerAndShowsThePointer) {
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    movePointer(display, 960, 540);
    std::unique_ptr<Program> demo(startDemo(server));
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", centredAtScale3, 10000)) << demo->errorOutput();
    EXPECT_TRUE(waitUntil([&] { return pointerInvisible(display); }, 2000)) << "hidden over the window";
    movePointer(display, 300, 200);
    EXPECT_FALSE(pointerInvisible(display)) << "visible away from the window";

    holdKey(display, "m", 300);
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", Geometry{300, 200, 960, 720}, 5000));
    movePointer(display, 500, 400);
    EXPECT_TRUE(waitUntil([&] { return !pointerInvisible(display); }, 2000)) << "visible over the window after M";
    EXPECT_EQ(rootGeometry(display, findWindowNamed(display, "Tarnive")), (Geometry{300, 200, 960, 720}))
        << "the window stays where M left it";
    endDemoWithEscape(display, *demo);
}
