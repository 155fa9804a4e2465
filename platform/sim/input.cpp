// The pointer and the keys of the simulated desktop, scripted per pass.
#include <algorithm>
#include <iterator>

#include "platform/sim/sim_state.h"

using namespace sim;

// Answers pointer and key queries from a script laid down beforehand, looked up by the current
// pass. Pointer steps are kept in pass order and each holds until the next takes over, while key
// holds are unordered spans of passes. Queries also leave traces: a key query updates what counts
// as a new press and reports to the demo recording, and a cursor query may begin the next pass
// before it reads the position.
struct PointerStep {
    int fromPass;
    int x;
    int y;
};
struct KeyHold {
    int virtualKey;
    int fromPass;
    int toPass;
};
static std::vector<PointerStep> pointerSteps;
static std::vector<KeyHold> keyHolds;
// Whether the last query of each key found it down; this is what bit 0 of GetAsyncKeyState is made
// from.
static bool seenDown[256];

void sim::resetInput() {
    pointerSteps.clear();
    keyHolds.clear();
    std::fill(std::begin(seenDown), std::end(seenDown), false);
}

void sim::setPointer(int x, int y, int fromPass) {
    size_t at = pointerSteps.size();
    // A step goes behind those of the same pass, so the one scripted last wins in pointerNow.
    while (at > 0 && pointerSteps[at - 1].fromPass > fromPass) {
        --at;
    }
    pointerSteps.insert(pointerSteps.begin() + static_cast<long>(at), PointerStep{fromPass, x, y});
}

void sim::holdKey(int virtualKey, int fromPass, int toPass) { keyHolds.push_back(KeyHold{virtualKey, fromPass, toPass}); }

static POINT pointerNow() {
    // The middle of the screen holds until the first step is due. With steps at passes 0 and 10,
    // pass 7 still gives the first.
    POINT point = {desktop().screenWidth / 2, desktop().screenHeight / 2};
    const int pass = currentPass();
    for (const PointerStep& step : pointerSteps) {
        if (step.fromPass > pass) {
            break;
        }
        point = POINT{step.x, step.y};
    }
    return point;
}

static bool keyDownNow(int virtualKey) {
    const int pass = currentPass();
    // Passes only go on, so a hold that has ended is dropped: a long run scripted hold by hold
    // keeps the list short, and dropping takes no memory.
    keyHolds.erase(std::remove_if(keyHolds.begin(), keyHolds.end(), [pass](const KeyHold& hold) { return hold.toPass < pass; }),
                   keyHolds.end());
    // Both ends count: a hold from 5 to 8 is down in passes 5, 6, 7 and 8.
    for (const KeyHold& hold : keyHolds) {
        if (hold.virtualKey == virtualKey && pass >= hold.fromPass && pass <= hold.toPass) {
            return true;
        }
    }
    return false;
}

// A key held over three queries gives 0x8001, then 0x8000 twice. Once a query has found it up, the
// next press gives 0x8001 again. Codes outside 0 to 255 read as up and touch no record.
SHORT WINAPI GetAsyncKeyState(int virtualKey) {
    enter(opGetAsyncKeyState);
    uint16_t state = 0;
    if (virtualKey >= 0 && virtualKey < 256 && keyDownNow(virtualKey)) {
        // Bit 0 tells of a press since the previous query of this key.
        state = seenDown[virtualKey] ? 0x8000 : 0x8001;
        seenDown[virtualKey] = true;
    } else if (virtualKey >= 0 && virtualKey < 256) {
        seenDown[virtualKey] = false;
    }
    // Each query overwrites this, so asking for a key that is up sets it back to 0.
    desktop().heldKeyReported = (state & 0x8000) ? virtualKey : 0;
    demo_recording::noteKey(currentPass(), virtualKey, (state & 0x8000) != 0);
    trace("GetAsyncKeyState(0x%02x) -> 0x%04x", virtualKey, state);
    return static_cast<SHORT>(state);
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
    const bool fails = enter(opGetCursorPos);
    // Comes before the position is read, and runs even when the call then fails.
    beginNextPassIfDue();
    if (fails || point == nullptr) {
        trace("GetCursorPos -> 0");
        return FALSE;
    }
    *point = pointerNow();
    demo_recording::notePointer(currentPass(), point->x, point->y);
    trace("GetCursorPos -> %d,%d", point->x, point->y);
    return TRUE;
}

int WINAPI ShowCursor(BOOL show) {
    enter(opShowCursor);
    desktop().cursorCount += show ? 1 : -1;
    trace("ShowCursor(%d) -> %d", show, desktop().cursorCount);
    return desktop().cursorCount;
}
