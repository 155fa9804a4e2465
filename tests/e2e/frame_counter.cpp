// Mesa's software GL shows each frame with one image request to the server: RECORD, which
// reports a client's requests to another client as they are handled, counts them and gives each
// its server timestamp.
#include "tests/e2e/frame_counter.h"

#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <X11/extensions/shmproto.h>
#include <poll.h>

#include <chrono>

namespace {

struct Images {
    long count = 0;
    unsigned long firstTime = 0;
    unsigned long lastTime = 0;
};

void countImage(XPointer closure, XRecordInterceptData* data) {
    Images* images = reinterpret_cast<Images*>(closure);
    if (data->category == XRecordFromClient) {
        if (images->count == 0) {
            images->firstTime = data->server_time;
        }
        images->lastTime = data->server_time;
        ++images->count;
    }
    XRecordFreeData(data);
}

// The core PutImage and, where the server has MIT-SHM, its ShmPutImage.
int imageRanges(Display* display, XRecordRange* ranges[2]) {
    ranges[0] = XRecordAllocRange();
    ranges[0]->core_requests.first = X_PutImage;
    ranges[0]->core_requests.last = X_PutImage;
    int opcode = 0;
    int eventBase = 0;
    int errorBase = 0;
    if (!XQueryExtension(display, "MIT-SHM", &opcode, &eventBase, &errorBase)) {
        return 1;
    }
    ranges[1] = XRecordAllocRange();
    ranges[1]->ext_requests.ext_major.first = static_cast<unsigned char>(opcode);
    ranges[1]->ext_requests.ext_major.last = static_cast<unsigned char>(opcode);
    ranges[1]->ext_requests.ext_minor.first = X_ShmPutImage;
    ranges[1]->ext_requests.ext_minor.last = X_ShmPutImage;
    return 2;
}

Images recordImages(Display* control, Display* data, Window window, int milliseconds) {
    Images images;
    int major = 0;
    int minor = 0;
    if (!XRecordQueryVersion(control, &major, &minor)) {
        return images;
    }
    XRecordRange* ranges[2] = {nullptr, nullptr};
    const int rangeCount = imageRanges(control, ranges);
    // Any resource of a client stands for that client.
    XRecordClientSpec client = window;
    const XRecordContext context = XRecordCreateContext(control, 0, &client, 1, ranges, rangeCount);
    for (int index = 0; index < rangeCount; ++index) {
        XFree(ranges[index]);
    }
    XSync(control, False);
    if (context == 0 || !XRecordEnableContextAsync(data, context, countImage, reinterpret_cast<XPointer>(&images))) {
        return images;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        XRecordProcessReplies(data);
        pollfd ready = {ConnectionNumber(data), POLLIN, 0};
        poll(&ready, 1, 10);
    }
    XRecordDisableContext(control, context);
    XSync(control, False);
    XRecordProcessReplies(data);
    XRecordFreeContext(control, context);
    XSync(control, False);
    return images;
}

}  // namespace

double framesPerSecond(const std::string& displayName, Window window, int milliseconds) {
    // RECORD sends its reports on a connection of their own, and a second one steers it.
    Display* control = XOpenDisplay(displayName.c_str());
    Display* data = XOpenDisplay(displayName.c_str());
    Images images;
    if (control != nullptr && data != nullptr) {
        images = recordImages(control, data, window, milliseconds);
    }
    if (data != nullptr) {
        XCloseDisplay(data);
    }
    if (control != nullptr) {
        XCloseDisplay(control);
    }
    if (images.count < 2 || images.lastTime <= images.firstTime) {
        return -1.0;
    }
    return static_cast<double>(images.count - 1) * 1000.0 / static_cast<double>(images.lastTime - images.firstTime);
}
