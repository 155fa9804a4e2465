// The pointer and the keys of the simulated desktop, scripted per pass.
#include <algorithm>

#include "platform/sim/sim_state.h"

using namespace sim;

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
void sim::resetInput() {
    pointerSteps.clear();
    keyHolds.clear();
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

void sim::pumpEvents() {}

bool sim::keyHeld(int virtualKey) { return keyDownNow(virtualKey); }

BOOL sim::pointerPosition(LPPOINT point) {
    *point = pointerNow();
    return TRUE;
}

// No pointer is drawn here: the count is the face's, and the tests read it there.
void sim::cursorCountChanged(int) {}
