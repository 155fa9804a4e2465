// The platform's input functions: keys and buttons, the pointer, the cursor's display count and
// the screen's size. A played demo answers them instead of the backend; a recorded one notes what
// they answered.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/common/call_trace.h"
#include "platform/common/demo_playback.h"
#include "platform/common/demo_recording.h"
#include "platform/common/face.h"
#include "platform/common/frame_deadline.h"
#include "platform/common/key_latch.h"
#include "platform/common/pass_clock.h"

using fault_injection::opGetAsyncKeyState;
using fault_injection::opGetCursorPos;
using fault_injection::opGetSystemMetrics;
using fault_injection::opShowCursor;

namespace {

bool seenDown[256];       // the key's last answer was down: bit 0 is not set again
bool seenUp[256];         // the key has been up (or pressed anew) since the run began
int displayCount = 0;     // ShowCursor's count
int pointerPass = 0;      // while recording, the pass whose pointer was read
POINT passPointer = {0, 0};

// Whether the key is down for the program now: the played demo's, or the backend's with any
// press since the last question (a press and its release in one pass count once).
bool keyDownNow(int virtualKey) {
    const PlatformBackend& backend = face::backend();
    if (demo_playback::playing()) {
        if (demo_playback::keyDown(pass_clock::current(), virtualKey)) {
            return true;
        }
        // The person watching may end the playback early; only Escape of theirs is heard.
        return virtualKey == VK_ESCAPE && (key_latch::take(VK_ESCAPE) || backend.keyHeld(VK_ESCAPE));
    }
    const bool held = backend.keyHeld(virtualKey);
    const bool pressed = key_latch::take(virtualKey);
    if (backend.staleKeysIgnored && !seenUp[virtualKey]) {
        // Down since before the run, with no press heard: not the person's doing in this run.
        seenUp[virtualKey] = pressed || !held;
        return pressed;
    }
    return pressed || held;
}

// The pointer the program is told: the played pass's, or the backend's; recorded, one a pass.
BOOL pointerNow(LPPOINT point) {
    const int pass = pass_clock::current();
    const bool recording = demo_recording::active();
    if (recording && pointerPass == pass) {
        // A demo keeps one pointer a pass: a second reading (the view takes two, M's move a
        // third) gives the pass's first, so that what the program saw is what is written.
        *point = passPointer;
        return TRUE;
    }
    if (demo_playback::playing()) {
        *point = demo_playback::pointer(pass);
    } else if (!face::backend().pointerPosition(point)) {
        return FALSE;
    }
    if (recording) {
        pointerPass = pass;
        passPointer = *point;
        demo_recording::notePointer(pass, point->x, point->y);
    }
    return TRUE;
}

}  // namespace

namespace face {

int cursorDisplayCount() { return displayCount; }

void resetInput() {
    std::fill(std::begin(seenDown), std::end(seenDown), false);
    std::fill(std::begin(seenUp), std::end(seenUp), false);
    displayCount = 0;
    pointerPass = 0;
    passPointer = POINT{0, 0};
}

}  // namespace face

SHORT WINAPI GetAsyncKeyState(int virtualKey) {
    face::enter(opGetAsyncKeyState);
    uint16_t state = 0;
    if (virtualKey > 0 && virtualKey < 256) {
        face::backend().pumpEvents();
        if (keyDownNow(virtualKey)) {
            // Bit 0 tells of a press since the previous question about this key.
            state = seenDown[virtualKey] ? 0x8000 : 0x8001;
            seenDown[virtualKey] = true;
        } else {
            seenDown[virtualKey] = false;
        }
    }
    const bool down = (state & 0x8000) != 0;
    demo_recording::noteKey(pass_clock::current(), virtualKey, down);
    pass_clock::noteKeyAnswer(virtualKey, down);
    call_trace::line("GetAsyncKeyState(0x%02x) -> 0x%04x", virtualKey, state);
    return static_cast<SHORT>(state);
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
    int number = 0;
    const bool fails = face::enter(opGetCursorPos, &number);
    if (pass_clock::notePointerReading()) {
        // Paced, the pass sleeps here rather than before its swap, so that it reads the pointer
        // as late as its work allows; what it is told is the same either way.
        frame_deadline::waitBeforeWork();
    }
    if (fails || point == nullptr) {
        call_trace::line("GetCursorPos -> 0");
        return FALSE;
    }
    face::backend().pumpEvents();
    if (!pointerNow(point)) {
        face::noteRealFailure(opGetCursorPos, number);
        call_trace::line("GetCursorPos -> 0");
        return FALSE;
    }
    call_trace::line("GetCursorPos -> %d,%d", point->x, point->y);
    return TRUE;
}

int WINAPI ShowCursor(BOOL show) {
    face::enter(opShowCursor);
    displayCount += show ? 1 : -1;
    face::backend().cursorCountChanged(displayCount);
    call_trace::line("ShowCursor(%d) -> %d", show, displayCount);
    return displayCount;
}

int WINAPI GetSystemMetrics(int index) {
    face::enter(opGetSystemMetrics);
    const PlatformBackend& backend = face::backend();
    int value = 0;
    if (demo_playback::playing()) {
        // The recorded screen: the window is centred on it, wherever the real screen's centre is.
        value = index == SM_CXSCREEN ? demo_playback::screenWidth() : index == SM_CYSCREEN ? demo_playback::screenHeight() : 0;
        demo_recording::noteScreen(demo_playback::screenWidth(), demo_playback::screenHeight());
    } else {
        value = backend.screenMetric(index);
        if (demo_recording::active()) {
            demo_recording::noteScreen(backend.screenMetric(SM_CXSCREEN), backend.screenMetric(SM_CYSCREEN));
        }
    }
    call_trace::line("GetSystemMetrics(%d) -> %d", index, value);
    return value;
}
