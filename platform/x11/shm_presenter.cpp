// A window's frames as X images, where its GL is answered in memory: two MIT-SHM images per
// window, put in turn, each written again only once the server has read it; a plain image sent
// with XPutImage where the server lacks MIT-SHM or cannot attach our memory (a remote server
// answers the attach with BadAccess, so the attach is trapped). The images follow the window's
// size and are made again when it changes.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

#include "platform/common/software_gl_frame.h"
#include "platform/x11/pixel_presentation.h"
#include "platform/x11/ximage_pixels.h"

namespace x11 {

namespace {

const int sharedImages = 2;
// How long a frame waits for the server to read an image before it asks with a round trip.
const int readPatience = 100;

struct FrameImage {
    XImage* image;
    XShmSegmentInfo segment;
    bool shared;
    bool pending;              // put, and perhaps not yet read by the server
    unsigned long putSerial;   // the request that put it
};

struct Presenter {
    Window xWindow;
    GC gc;
    Visual* visual;
    int depth;
    int width;
    int height;
    FrameImage images[sharedImages];
    int count;     // images made: two shared, or one plain
    int next;      // the image the next frame is written into
    bool prepared; // images[next] holds the frame to put
    ximage_pixels::Layout layout;
    ximage_pixels::Tables tables;
};

std::map<HWND, Presenter> presenters;
// MIT-SHM on this connection: unknown until the first image, then usable or not for the whole run.
enum class Sharing { unknown, usable, unusable };
Sharing sharing = Sharing::unknown;
int completionType = -1;

bool sharingOffered() {
    if (sharing == Sharing::unknown) {
        sharing = XShmQueryExtension(display) ? Sharing::usable : Sharing::unusable;
        if (sharing == Sharing::usable) {
            completionType = XShmGetEventBase(display) + ShmCompletion;
        }
    }
    return sharing == Sharing::usable;
}

void destroyImage(FrameImage& frame) {
    if (frame.image == nullptr) {
        return;
    }
    if (frame.shared) {
        XShmDetach(display, &frame.segment);
        shmdt(frame.segment.shmaddr);
        frame.image->data = nullptr;
    }
    XDestroyImage(frame.image);
    frame = FrameImage{};
}

// A segment of the image's size, attached on both sides. It is marked for removal at once, so
// that it goes when both have let go of it, however the process ends.
bool makeSharedImage(const Presenter& presenter, FrameImage& frame) {
    frame = FrameImage{};
    frame.image = XShmCreateImage(display, presenter.visual, static_cast<unsigned>(presenter.depth), ZPixmap, nullptr,
                                  &frame.segment, static_cast<unsigned>(presenter.width),
                                  static_cast<unsigned>(presenter.height));
    if (frame.image == nullptr) {
        return false;
    }
    const size_t bytes = static_cast<size_t>(frame.image->bytes_per_line) * static_cast<size_t>(presenter.height);
    frame.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* memory = frame.segment.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(frame.segment.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        if (frame.segment.shmid >= 0) {
            shmctl(frame.segment.shmid, IPC_RMID, nullptr);
        }
        XDestroyImage(frame.image);
        frame = FrameImage{};
        return false;
    }
    frame.segment.shmaddr = frame.image->data = static_cast<char*>(memory);
    frame.segment.readOnly = True;
    const unsigned long firstSerial = beginErrorTrap();
    XShmAttach(display, &frame.segment);
    const bool attached = endErrorTrap(firstSerial);
    shmctl(frame.segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        shmdt(memory);
        frame.image->data = nullptr;
        XDestroyImage(frame.image);
        frame = FrameImage{};
        return false;
    }
    frame.shared = true;
    return true;
}

bool makePlainImage(const Presenter& presenter, FrameImage& frame) {
    frame = FrameImage{};
    frame.image = XCreateImage(display, presenter.visual, static_cast<unsigned>(presenter.depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(presenter.width), static_cast<unsigned>(presenter.height), 32, 0);
    if (frame.image == nullptr) {
        return false;
    }
    // XDestroyImage frees it.
    frame.image->data = static_cast<char*>(
        std::malloc(static_cast<size_t>(frame.image->bytes_per_line) * static_cast<size_t>(presenter.height)));
    if (frame.image->data == nullptr) {
        XDestroyImage(frame.image);
        frame = FrameImage{};
        return false;
    }
    return true;
}

void releaseImages(Presenter& presenter) {
    for (FrameImage& frame : presenter.images) {
        destroyImage(frame);
    }
    presenter.count = 0;
    presenter.next = 0;
    presenter.prepared = false;
}

// Shared images where the server takes them; the first refusal (no segments here, or a server
// that cannot reach our memory) turns to plain images for the rest of the run.
bool makeImages(Presenter& presenter) {
    if (sharingOffered()) {
        presenter.count = 0;
        while (presenter.count < sharedImages && makeSharedImage(presenter, presenter.images[presenter.count])) {
            ++presenter.count;
        }
        if (presenter.count == sharedImages) {
            return true;
        }
        releaseImages(presenter);
        sharing = Sharing::unusable;
    }
    presenter.count = makePlainImage(presenter, presenter.images[0]) ? 1 : 0;
    return presenter.count == 1;
}

void readLayout(Presenter& presenter) {
    const XImage& image = *presenter.images[0].image;
    presenter.layout = ximage_pixels::Layout{image.bits_per_pixel, image.byte_order == MSBFirst,
                                             presenter.visual->red_mask, presenter.visual->green_mask,
                                             presenter.visual->blue_mask, presenter.depth};
    ximage_pixels::makeTables(presenter.layout, presenter.tables);
}

// The window's presenter with images of the frame's size and the window's visual; null where
// none can be made or the visual's layout is not one the copy writes.
Presenter* presenterFor(const WindowRecord& window, const software_gl::Target& pixels) {
    if (pixels.width <= 0 || pixels.height <= 0) {
        return nullptr;
    }
    const auto found = presenters.find(window.handle);
    Presenter* presenter = found != presenters.end() ? &found->second : nullptr;
    if (presenter != nullptr && presenter->xWindow == window.xWindow && presenter->visual == window.visual &&
        presenter->width == pixels.width && presenter->height == pixels.height && presenter->count > 0) {
        return presenter;
    }
    if (presenter == nullptr) {
        presenter = &presenters[window.handle];
        *presenter = Presenter{};
    }
    releaseImages(*presenter);
    if (presenter->gc == nullptr || presenter->xWindow != window.xWindow) {
        if (presenter->gc != nullptr) {
            XFreeGC(display, presenter->gc);
        }
        XGCValues values;
        values.graphics_exposures = False;
        presenter->gc = XCreateGC(display, window.xWindow, GCGraphicsExposures, &values);
    }
    presenter->xWindow = window.xWindow;
    presenter->visual = window.visual;
    presenter->depth = visualDepth(window);
    presenter->width = pixels.width;
    presenter->height = pixels.height;
    if (presenter->visual == nullptr || presenter->depth <= 0 || !makeImages(*presenter)) {
        releaseImages(*presenter);
        return nullptr;
    }
    readLayout(*presenter);
    if (!ximage_pixels::supported(presenter->layout)) {
        releaseImages(*presenter);
        return nullptr;
    }
    return presenter;
}

// The server has handled every request up to the serial (it copies a shared image while it
// handles the put, so the image is free again). Any event or reply read since tells.
bool handledByServer(unsigned long serial) {
    return static_cast<long>(LastKnownRequestProcessed(display) - serial) >= 0;
}

// Until the server has read the image put from it last: its completion event, or anything later
// read off the connection, says so; past the patience one round trip makes sure.
void waitUntilRead(FrameImage& frame) {
    if (!frame.pending) {
        return;
    }
    frame.pending = false;
    const long long until = monotonicMilliseconds() + readPatience;
    while (!handledByServer(frame.putSerial)) {
        XEvent completion;
        // Flushes and reads what has come: the event (taken out of the queue, no one else needs
        // it) or any other moves the last serial on.
        if (XCheckTypedEvent(display, completionType, &completion)) {
            continue;
        }
        const long long left = until - monotonicMilliseconds();
        if (left <= 0) {
            XSync(display, False);
            return;
        }
        pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left));
    }
}

}  // namespace

void preparePixels(const WindowRecord& window, const software_gl::Target& pixels) {
    Presenter* presenter = presenterFor(window, pixels);
    if (presenter == nullptr) {
        return;
    }
    FrameImage& frame = presenter->images[presenter->next];
    waitUntilRead(frame);
    unsigned char* image = reinterpret_cast<unsigned char*>(frame.image->data);
    // A frame kept as its zoomed source is zoomed straight into the image: one pass over it.
    software_gl::ZoomedSource source;
    if (software_gl::zoomedSource(pixels, source)) {
        ximage_pixels::zoomRows(source.rows, source.rowBytes, source.zoom, pixels.width, pixels.height,
                                presenter->layout, presenter->tables, image, frame.image->bytes_per_line);
    } else {
        ximage_pixels::copyRows(software_gl::colourOf(pixels), pixels.width, pixels.height, presenter->layout,
                                presenter->tables, image, frame.image->bytes_per_line);
    }
    presenter->prepared = true;
}

bool putPixels(const WindowRecord& window, const software_gl::Target& pixels) {
    Presenter* presenter = presenterFor(window, pixels);
    if (presenter != nullptr && !presenter->prepared) {
        preparePixels(window, pixels);
    }
    if (presenter == nullptr || !presenter->prepared) {
        return false;
    }
    FrameImage& frame = presenter->images[presenter->next];
    const unsigned width = static_cast<unsigned>(presenter->width);
    const unsigned height = static_cast<unsigned>(presenter->height);
    if (frame.shared) {
        frame.putSerial = NextRequest(display);
        // The completion event lets the next frame but one know when this image is free.
        XShmPutImage(display, presenter->xWindow, presenter->gc, frame.image, 0, 0, 0, 0, width, height, True);
        frame.pending = true;
        presenter->next = (presenter->next + 1) % presenter->count;
    } else {
        // The pixels go into the request: the image is free again at once.
        XPutImage(display, presenter->xWindow, presenter->gc, frame.image, 0, 0, 0, 0, width, height);
    }
    presenter->prepared = false;
    XFlush(display);
    return true;
}

void releasePixelImages(HWND window) {
    const auto found = presenters.find(window);
    if (found == presenters.end()) {
        return;
    }
    releaseImages(found->second);
    if (found->second.gc != nullptr) {
        XFreeGC(display, found->second.gc);
    }
    presenters.erase(found);
}

void releaseAllPixelImages() {
    while (!presenters.empty()) {
        releasePixelImages(presenters.begin()->first);
    }
    sharing = Sharing::unknown;
    completionType = -1;
}

}  // namespace x11
