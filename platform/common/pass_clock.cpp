#include "platform/common/pass_clock.h"

namespace pass_clock {

namespace {

int pass = 1;
int swaps = 0;
bool swapPending = false;  // a swap ended the pass's drawing; the next pass has not begun
bool lastCallWasMDown = false;
bool pointerRead = false;  // the pass has had its first pointer reading

}  // namespace

int current() { return pass; }

int swapsSoFar() { return swaps; }

void noteCall() { lastCallWasMDown = false; }

void noteKeyAnswer(int virtualKey, bool down) { lastCallWasMDown = virtualKey == 'M' && down; }

bool notePointerReading() {
    if (swapPending && !lastCallWasMDown) {
        swapPending = false;
        ++pass;
        pointerRead = false;
    }
    lastCallWasMDown = false;
    const bool first = !pointerRead;
    pointerRead = true;
    return first;
}

void noteSwap() {
    lastCallWasMDown = false;
    swapPending = true;
    ++swaps;
}

void reset() {
    pass = 1;
    swaps = 0;
    swapPending = false;
    lastCallWasMDown = false;
    pointerRead = false;
}

}  // namespace pass_clock
