// The connection to the compositor: its globals, the outputs (xdg_output's logical size is the
// screen where the compositor offers it, else the mode's size over the output's scale; the scale,
// mode and logical width are what a surface's device scale is made of), reading
// events without waiting, and the end of the run when the connection is lost.
#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/common/demo_writing.h"
#include "platform/wayland/wayland_layer.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-output-unstable-v1-client.h"
#include "xdg-activation-v1-client.h"
#include "xdg-shell-client.h"
#include "idle-inhibit-unstable-v1-client.h"
#include "fractional-scale-v1-client.h"
#include "presentation-time-client.h"
#include "viewporter-client.h"

namespace wayland {

// These handles are null until globalAdded binds them, and closeDisplay sets them back to null.
// openDisplay succeeds only with compositor, wmBase and shm bound; the others stay null where the
// compositor does not offer them, so whoever uses one must test it first.
wl_display* display = nullptr;
wl_compositor* compositor = nullptr;
wl_shm* shm = nullptr;
xdg_wm_base* wmBase = nullptr;
zxdg_decoration_manager_v1* decorationManager = nullptr;
zwp_idle_inhibit_manager_v1* idleInhibitManager = nullptr;
wp_viewporter* viewporter = nullptr;
wp_fractional_scale_manager_v1* fractionalScaleManager = nullptr;

namespace {

// One entry per announced wl_output. Each is allocated on its own because watchLogicalSize hands
// its address to the xdg_output listener, and that address must hold while the vector of pointers
// grows.
struct Output {
    // The registry's number for the global, which globalRemoved matches on; it has nothing to do
    // with the text of the outputName event.
    uint32_t name;
    wl_output* output;
    zxdg_output_v1* xdgOutput;
    int modeWidth;
    int modeHeight;
    // Thousandths of a hertz, as wl_output sends it: 60000 is 60 Hz.
    int refreshMillihertz;
    // Starts at 1, and outputScale takes only positive factors, so screenMetric can divide by it.
    int scale;
    int logicalWidth;  // 0 until xdg_output tells it
    int logicalHeight;
};

wl_registry* registry = nullptr;
zxdg_output_manager_v1* outputManager = nullptr;
std::vector<Output*> outputs;
std::string socketName;
// Filled before openDisplay returns false. It is static storage, so the pointer from openFailure
// outlives the closed connection.
char failure[512];

// Compares proxy pointers. The result is null for an output that has been removed, which the
// callers check.
Output* findOutput(wl_output* output) {
    for (Output* entry : outputs) {
        if (entry->output == output) {
            return entry;
        }
    }
    return nullptr;
}

// libwayland aborts when an event arrives for a null listener entry, so events of no interest
// still get an empty function.
void outputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                    int32_t) {}

// An output may list modes it is not using; only the one flagged current is kept. A later mode
// switch sends the event again and overwrites the three values.
void outputMode(void*, wl_output* output, uint32_t flags, int32_t width, int32_t height, int32_t refresh) {
    Output* entry = findOutput(output);
    if (entry != nullptr && (flags & WL_OUTPUT_MODE_CURRENT)) {
        entry->modeWidth = width;
        entry->modeHeight = height;
        entry->refreshMillihertz = refresh;
    }
}

// Each value is stored as its own event arrives, so nothing is left to apply here.
void outputDone(void*, wl_output*) {}

void outputScale(void*, wl_output* output, int32_t factor) {
    Output* entry = findOutput(output);
    if (entry != nullptr && factor > 0) {
        entry->scale = factor;
    }
}

void outputName(void*, wl_output*, const char*) {}
void outputDescription(void*, wl_output*, const char*) {}

// The entries must stand in the protocol's event order, as libwayland picks them by event number.
// Outputs are bound at version 2 at most, while name and description come only from version 4 on.
const wl_output_listener outputListener = {outputGeometry, outputMode,        outputDone,
                                           outputScale,    outputName,        outputDescription};

void logicalPosition(void*, zxdg_output_v1*, int32_t, int32_t) {}

// The data pointer is the entry itself, so no search is needed, unlike in the wl_output handlers,
// which are registered with null data.
void logicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    Output* entry = static_cast<Output*>(data);
    entry->logicalWidth = width;
    entry->logicalHeight = height;
}

void xdgOutputDone(void*, zxdg_output_v1*) {}
void xdgOutputName(void*, zxdg_output_v1*, const char*) {}
void xdgOutputDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener xdgOutputListener = {logicalPosition, logicalSize, xdgOutputDone, xdgOutputName,
                                                   xdgOutputDescription};

// The registry may announce the manager and the outputs in any order, so this is called when
// either one appears. The two tests make it wait for the manager and create one xdg_output per
// entry at most.
void watchLogicalSize(Output& entry) {
    if (outputManager != nullptr && entry.xdgOutput == nullptr) {
        entry.xdgOutput = zxdg_output_manager_v1_get_xdg_output(outputManager, entry.output);
        zxdg_output_v1_add_listener(entry.xdgOutput, &xdgOutputListener, &entry);
    }
}

// A client that leaves pings unanswered may be treated as hung. The answer goes out only while
// events are dispatched, so long work without pumpEvents delays it.
void pingReceived(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }

const xdg_wm_base_listener wmBaseListener = {pingReceived};

// Binding above the offered version is a protocol error, and binding above the wanted one could
// bring events the listeners have no entry for. With 4 wanted, an offer of 6 gives 4 and an offer
// of 3 gives 3.
uint32_t boundVersion(uint32_t offered, uint32_t wanted) { return offered < wanted ? offered : wanted; }

// Runs inside event dispatch, first during openDisplay's first round trip and again whenever a
// global appears later. Interfaces that match no branch are ignored.
void globalAdded(void*, wl_registry* source, uint32_t name, const char* interface, uint32_t version) {
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        compositor = static_cast<wl_compositor*>(
            wl_registry_bind(source, name, &wl_compositor_interface, boundVersion(version, 4)));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        shm = static_cast<wl_shm*>(wl_registry_bind(source, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(source, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(wmBase, &wmBaseListener, nullptr);
    } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0) {
        decorationManager = static_cast<zxdg_decoration_manager_v1*>(
            wl_registry_bind(source, name, &zxdg_decoration_manager_v1_interface, 1));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        outputManager = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(source, name, &zxdg_output_manager_v1_interface, boundVersion(version, 2)));
        // Catches up on the outputs announced before the manager; later ones are handled as they
        // are added.
        for (Output* entry : outputs) {
            watchLogicalSize(*entry);
        }
    } else if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0) {
        idleInhibitManager = static_cast<zwp_idle_inhibit_manager_v1*>(
            wl_registry_bind(source, name, &zwp_idle_inhibit_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
        viewporter = static_cast<wp_viewporter*>(wl_registry_bind(source, name, &wp_viewporter_interface, 1));
    } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0) {
        fractionalScaleManager = static_cast<wp_fractional_scale_manager_v1*>(
            wl_registry_bind(source, name, &wp_fractional_scale_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        // The scale starts at 1 and the sizes at 0, which readers take as unknown.
        Output* entry = new Output{name, nullptr, nullptr, 0, 0, 0, 1, 0, 0};
        entry->output =
            static_cast<wl_output*>(wl_registry_bind(source, name, &wl_output_interface, boundVersion(version, 2)));
        // The listener finds its entry through the list. Its events are dispatched only after this
        // handler returns, when the entry has been pushed.
        wl_output_add_listener(entry->output, &outputListener, nullptr);
        outputs.push_back(entry);
        watchLogicalSize(*entry);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        bindSeat(source, name, version);
    } else if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0) {
        bindActivation(source, name);
    } else if (std::strcmp(interface, wp_presentation_interface.name) == 0) {
        bindPresentation(source, name);
    }
}

void releaseOutput(Output* entry) {
    // The xdg_output goes first, as it describes the wl_output destroyed below.
    if (entry->xdgOutput != nullptr) {
        zxdg_output_v1_destroy(entry->xdgOutput);
    }
    // The release request exists only from version 3 on, and sending it to an older object would
    // be a protocol error; an older one is just dropped on the client's side.
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(entry->output)) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
        wl_output_release(entry->output);
    } else {
        wl_output_destroy(entry->output);
    }
    delete entry;
}

// Called for every kind of global, so a number that matches no output changes nothing. When the
// first output goes, the next in the list becomes the primary one.
void globalRemoved(void*, wl_registry*, uint32_t name) {
    for (auto entry = outputs.begin(); entry != outputs.end(); ++entry) {
        if ((*entry)->name == name) {
            releaseOutput(*entry);
            // Erasing invalidates the iterator, hence the return straight after; registry numbers
            // are unique, so there is no second match to look for.
            outputs.erase(entry);
            return;
        }
    }
}

const wl_registry_listener registryListener = {globalAdded, globalRemoved};

// The output that stands for the primary screen: the first one announced.
const Output* primaryOutput() { return outputs.empty() ? nullptr : outputs.front(); }

// Fails only when the connection is gone; a full socket buffer waits until it drains.
void flushOrWait() {
    // EAGAIN means the socket buffer is full: wait up to 100 ms for room, then try again. The
    // result of poll is not needed, since the next flush shows whether there was room.
    // lostCompositor does not return, so no other error loops.
    while (wl_display_flush(display) < 0) {
        if (errno != EAGAIN) {
            lostCompositor();
        }
        pollfd writable = {wl_display_get_fd(display), POLLOUT, 0};
        poll(&writable, 1, 100);
    }
}

// Reads what the socket holds, waiting at most that long for it, and dispatches it.
bool readEvents(int timeoutMilliseconds) {
    // prepare_read refuses while events are still queued, so those are dispatched first. Once it
    // succeeds, every way out must either read or cancel, or a later read could block.
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) {
            lostCompositor();
        }
    }
    // Requests go out before the wait, or the compositor might never see the one whose answer is
    // awaited. A full buffer is tolerated here; the rest is sent by a later flush.
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        lostCompositor();
    }
    pollfd readable = {wl_display_get_fd(display), POLLIN, 0};
    const int ready = poll(&readable, 1, timeoutMilliseconds);
    // Covers both a timeout and a poll interrupted by a signal. False says only that nothing was
    // read from the socket; events already queued were dispatched above.
    if (ready <= 0) {
        wl_display_cancel_read(display);
        return false;
    }
    // read_events gives up the prepared read even when it fails, so no cancel follows.
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
        lostCompositor();
    }
    if (readable.revents & (POLLERR | POLLHUP)) {
        // What came before the hang-up is handled; the next read finds the connection gone.
        if (wl_display_dispatch_pending(display) < 0 || wl_display_roundtrip(display) < 0) {
            lostCompositor();
        }
    }
    return true;
}

}  // namespace

const char* displayName() { return socketName.c_str(); }

const char* openFailure() { return failure; }

// On false, openFailure holds the reason and nothing stays open. The message is written before
// closeDisplay runs.
bool openDisplay() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    socketName = name != nullptr && name[0] != '\0' ? name : "wayland-0";
    // A socket named by a relative name lies in XDG_RUNTIME_DIR; without it the client library
    // would print a line of its own before failing.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An absolute path needs no runtime directory, so only a relative name depends on it.
    const bool placed = socketName[0] == '/' || (runtime != nullptr && runtime[0] != '\0');
    display = placed ? wl_display_connect(nullptr) : nullptr;
    if (display == nullptr) {
        std::snprintf(failure, sizeof failure,
                      "cannot connect to the Wayland compositor \"%s\"; the demo needs a Wayland session",
                      socketName.c_str());
        return false;
    }
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    // The globals, then what the bound ones tell at once (outputs' modes, the seat's abilities,
    // xdg_output's logical sizes).
    wl_display_roundtrip(display);
    // The first two results go unchecked because a connection error is permanent: the third round
    // trip then fails as well and reports it.
    wl_display_roundtrip(display);
    if (wl_display_roundtrip(display) < 0) {
        std::snprintf(failure, sizeof failure, "lost the connection to the Wayland compositor \"%s\"",
                      socketName.c_str());
        closeDisplay();
        return false;
    }
    // A window needs the compositor and xdg-shell, the message box shared memory, the keys a seat.
    const char* missing = compositor == nullptr ? "wl_compositor"
                          : wmBase == nullptr   ? "xdg_wm_base"
                          : shm == nullptr      ? "wl_shm"
                          : !seatOffered()      ? "wl_seat"
                                                : nullptr;
    // Only the first missing global is named, in the order tested above.
    if (missing != nullptr) {
        std::snprintf(failure, sizeof failure, "the Wayland compositor \"%s\" offers no %s", socketName.c_str(),
                      missing);
        closeDisplay();
        return false;
    }
    return true;
}

// Objects go before the managers and globals they were made from, and the connection goes last. It
// also undoes a half-finished openDisplay, as the globals are tested for null, and a second call
// does nothing.
void closeDisplay() {
    if (display == nullptr) {
        return;
    }
    releaseScreenHold();
    releaseActivation();
    releasePresentation();
    closeGl();
    // Must come before shm and compositor are destroyed: the cursor theme was loaded from the one
    // and its surface created by the other.
    releaseCursor();
    releaseSeat();
    forgetKeymap();
    for (Output* entry : outputs) {
        releaseOutput(entry);
    }
    // releaseOutput has deleted the entries, so the pointers left in the list must go too.
    outputs.clear();
    if (outputManager != nullptr) {
        zxdg_output_manager_v1_destroy(outputManager);
        outputManager = nullptr;
    }
    if (fractionalScaleManager != nullptr) {
        wp_fractional_scale_manager_v1_destroy(fractionalScaleManager);
        fractionalScaleManager = nullptr;
    }
    if (viewporter != nullptr) {
        wp_viewporter_destroy(viewporter);
        viewporter = nullptr;
    }
    if (idleInhibitManager != nullptr) {
        zwp_idle_inhibit_manager_v1_destroy(idleInhibitManager);
        idleInhibitManager = nullptr;
    }
    if (decorationManager != nullptr) {
        zxdg_decoration_manager_v1_destroy(decorationManager);
        decorationManager = nullptr;
    }
    if (wmBase != nullptr) {
        xdg_wm_base_destroy(wmBase);
        wmBase = nullptr;
    }
    if (shm != nullptr) {
        wl_shm_destroy(shm);
        shm = nullptr;
    }
    if (compositor != nullptr) {
        wl_compositor_destroy(compositor);
        compositor = nullptr;
    }
    // No null test is needed: openDisplay creates the registry right after connecting.
    wl_registry_destroy(registry);
    registry = nullptr;
    // The destroy requests may still sit in the client's buffer, so they are sent before the
    // disconnect.
    wl_display_flush(display);
    wl_display_disconnect(display);
    display = nullptr;
}

// Answers in logical pixels, and 0 for any other index or without an output. Where no logical size
// is known, a mode 3840 wide at scale 2 gives 1920.
int screenMetric(int index) {
    const Output* output = primaryOutput();
    if (output == nullptr || (index != SM_CXSCREEN && index != SM_CYSCREEN)) {
        return 0;
    }
    const bool across = index == SM_CXSCREEN;
    if (output->logicalWidth > 0 && output->logicalHeight > 0) {
        return across ? output->logicalWidth : output->logicalHeight;
    }
    return (across ? output->modeWidth : output->modeHeight) / output->scale;
}

// A null output asks for the primary one, while an output no longer listed gives false. On false
// the three results are left untouched. A mode 2880 wide over a logical width of 1920 leads
// device_scale::choose, given the viewporter and no fractional scale, to 180/120, which is 1.5.
bool outputScaleFacts(wl_output* output, int* scale, int* modeWidth, int* logicalWidth) {
    const Output* entry = output != nullptr ? findOutput(output) : primaryOutput();
    if (entry == nullptr) {
        return false;
    }
    *scale = entry->scale;
    *modeWidth = entry->modeWidth;
    *logicalWidth = entry->logicalWidth;
    return true;
}

// 0 where there is no output or no current mode has been told.
int outputRefreshMillihertz() {
    const Output* output = primaryOutput();
    return output != nullptr ? output->refreshMillihertz : 0;
}

// The timeout of 0 makes poll return at once, and the null test allows a call while no connection
// is open.
void pumpEvents() {
    if (display != nullptr) {
        readEvents(0);
    }
}

// Needs an open connection, as there is no null test here. It may return before the timeout, as
// soon as anything arrives.
bool waitForEvents(int timeoutMilliseconds) { return readEvents(timeoutMilliseconds); }

void flush() { flushOrWait(); }

// Blocks until the compositor has handled every request sent so far. Event handlers run inside the
// call, so state they change may differ afterwards.
void roundTrip() {
    if (wl_display_roundtrip(display) < 0) {
        lostCompositor();
    }
}

// Ends the process with status 1 and never returns; the callers rely on that and have no error
// path after it.
void lostCompositor() {
    const wl_interface* interface = nullptr;
    uint32_t object = 0;
    // The library has protocol error details only after EPROTO. Otherwise interface stays null,
    // which selects the plain message below.
    const uint32_t code =
        display != nullptr && wl_display_get_error(display) == EPROTO
            ? wl_display_get_protocol_error(display, &interface, &object)
            : 0;
    if (interface != nullptr) {
        // The compositor ended the connection over a request of ours it refused.
        std::fprintf(stderr, "tarnive: the Wayland compositor \"%s\" ended the connection (error %u on %s@%u)\n",
                     socketName.c_str(), code, interface->name, object);
    } else {
        std::fprintf(stderr, "tarnive: lost the connection to the Wayland compositor \"%s\"\n", socketName.c_str());
    }
    // A recording keeps the passes so far.
    demo_writing::finish();
    // _exit: exit handlers of the libraries (EGL's) would talk to the compositor that is gone.
    std::fflush(stderr);
    _exit(1);
}

}  // namespace wayland
