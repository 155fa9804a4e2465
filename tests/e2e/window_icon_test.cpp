// The demo's window carries the program's icon for window managers and task bars: _NET_WM_ICON,
// the very pixels installed as its icon, on the first window and on one rebuilt by an F key.
// GoogleTest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/x_session.h"
#include "tests/scenario/capture_run.h"

namespace {

// One icon unpacked from the property: argb holds width times height pixels in the property's
// order, each as 0xAARRGGBB in the low 32 bits even where a long has 64.
struct WindowIcon {
    unsigned long width;
    unsigned long height;
    std::vector<unsigned long> argb;
};

// The property's icons in order; false when it is missing, not CARDINAL[] or cut short.
bool readWindowIcons(Display* display, Window window, std::vector<WindowIcon>* icons) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    icons->clear();
    // The length limit counts 32-bit units, so this reads up to 4 MiB, and whatever lies beyond it
    // shows up as a nonzero after. AnyPropertyType lets a property of the wrong type come back
    // too, to be turned down by the check below.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1L << 20, False,
                           AnyPropertyType, &type, &format, &items, &after, &data) != Success) {
        return false;
    }
    // A missing property is still Success, but with type None and format 0, so it fails here.
    bool whole = type == XA_CARDINAL && format == 32 && after == 0 && items > 0;
    // Xlib hands format-32 items over as longs.
    const long* values = reinterpret_cast<const long*>(data);
    // Each icon is its width, its height and then its pixels. For 16, 32 and 48 the icons start at
    // items 0, 258 and 1284 and the last ends at 3590, which must be exactly the item count.
    for (unsigned long at = 0; whole && at < items;) {
        // A lone last item has no height after it; taking 0 gives no pixels, which ends the loop
        // as not whole.
        WindowIcon icon{static_cast<unsigned long>(values[at]), at + 1 < items ? static_cast<unsigned long>(values[at + 1]) : 0, {}};
        const unsigned long pixels = icon.width * icon.height;
        // Checked before the pixels are copied, so a size larger than the data left does not read
        // past its end.
        whole = pixels > 0 && at + 2 + pixels <= items;
        for (unsigned long index = 0; whole && index < pixels; ++index) {
            // A 64-bit long can carry the sign of an opaque pixel in its upper half; the mask
            // leaves the 32 bits that were stored.
            icon.argb.push_back(static_cast<unsigned long>(values[at + 2 + index]) & 0xFFFFFFFFul);
        }
        at += 2 + pixels;
        icons->push_back(icon);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return whole;
}

::testing::AssertionResult carriesTheInstalledIcons(Display* display, Window window) {
    std::vector<WindowIcon> icons;
    if (!readWindowIcons(display, window, &icons)) {
        return ::testing::AssertionFailure() << "no whole _NET_WM_ICON of CARDINAL items";
    }
    // The order counts as well: the property's first icon is compared with the 16-pixel file, the
    // next with 32 and the last with 48.
    const unsigned long sizes[] = {16, 32, 48};
    if (icons.size() != 3) {
        return ::testing::AssertionFailure() << icons.size() << " icons instead of 16, 32 and 48";
    }
    for (size_t index = 0; index < icons.size(); ++index) {
        const unsigned long size = sizes[index];
        if (icons[index].width != size || icons[index].height != size) {
            return ::testing::AssertionFailure() << "icon " << index << " is " << icons[index].width << "x"
                                                 << icons[index].height << ", not " << size << "x" << size;
        }
        const std::string file = std::string(TARNIVE_ICON_FOLDER) + "/" + std::to_string(size) + "x" +
                                 std::to_string(size) + "/tarnive.png";
        Picture installed;
        // The size is checked along with the decoding because the loop below indexes the picture
        // by size, not by its own width and height.
        if (!decodePng(readFile(file), installed) || installed.width != size || installed.height != size) {
            return ::testing::AssertionFailure() << "cannot read " << file;
        }
        for (unsigned long pixel = 0; pixel < size * size; ++pixel) {
            const unsigned char* rgb = &installed.rgb[pixel * 3];
            // The decoded picture has three bytes a pixel and no alpha, so the window's icon must
            // be fully opaque: bytes 12, 34, 56 in hex are expected as FF123456.
            const unsigned long expected = 0xFF000000ul | (static_cast<unsigned long>(rgb[0]) << 16) |
                                           (static_cast<unsigned long>(rgb[1]) << 8) | rgb[2];
            if (icons[index].argb[pixel] != expected) {
                return ::testing::AssertionFailure() << "the " << size << "-pixel icon's pixel " << pixel << " is "
                                                     << std::hex << icons[index].argb[pixel] << ", the file's "
                                                     << expected;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(DemoWindowIcon, IsTheInstalledIconAt16And32And48PixelsOnEveryWindow) {
    XServer server;
    Display* display = server.display();
    ASSERT_NE(display, nullptr);
    std::unique_ptr<Program> demo(startDemo(server));
    ASSERT_TRUE(waitForWindowAt(display, "Tarnive", Geometry{480, 180, 960, 720}, 10000)) << demo->errorOutput();
    EXPECT_TRUE(carriesTheInstalledIcons(display, findWindowNamed(display, "Tarnive")));

    // F1 makes a new X window for the new scale.
    holdKey(display, "F1", 300);
    // Properties belong to one X window, so the rebuilt one must have been given its icons anew.
    // The wait returns that window, and the check reads from it rather than from the first.
    const Window rebuilt = waitForSteadyWindowAt(display, "Tarnive", Geometry{800, 420, 320, 240}, 5000);
    ASSERT_NE(rebuilt, 0u);
    EXPECT_TRUE(carriesTheInstalledIcons(display, rebuilt));

    endDemoWithEscape(display, *demo);
}
