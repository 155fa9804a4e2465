// Scripting the simulated desktop (its failures, trace and hooks) and the looks at its state.
#include "platform/common/face.h"
#include "platform/common/pass_clock.h"
#include "platform/sim/sim_state.h"

namespace sim {

static TransferHook transferHook = nullptr;
static void* transferUser = nullptr;

// Built at the first call, so code that runs before main can use it too. Each later call gives the
// same object, and resetDesktop replaces its value, not its address.
Desktop& desktop() {
    static Desktop instance;
    return instance;
}

bool isOperation(const char* name) { return fault_injection::isOperation(name); }

bool failCall(const char* operation, int nthCall) { return fault_injection::failCall(operation, nthCall); }

void setTrace(FILE* out) { call_trace::setOutput(out); }

// Null outside 0 to operationCount - 1, so a caller can list the names by counting up until null.
const char* operationName(int index) { return index >= 0 && index < operationCount ? nameOf(static_cast<Operation>(index)) : nullptr; }

// Also drops the transfer hook, so a harness must set it again after each reset. Pointers to
// window or context records taken earlier must not be used afterwards.
void resetDesktop() {
    selectSimulatedDesktop();
    desktop() = Desktop{};
    face::reset();
    transferHook = nullptr;
    transferUser = nullptr;
    resetInput();
    resetMessages();
    resetMessageBoxes();
    resetGlContexts();
    resetClasses();
}

void setTransferHook(TransferHook hook, void* user) {
    transferHook = hook;
    transferUser = user;
}

void setSwapHook(SwapHook hook, void* user) { face::setSwapObserver(hook, user); }

void notifyTransfer(const unsigned char* bytes, int width, int height) {
    if (transferHook != nullptr) {
        transferHook(bytes, width, height, transferUser);
    }
}

int currentPass() { return pass_clock::current(); }

int swapCount() { return pass_clock::swapsSoFar(); }

int liveWindows() {
    int count = 0;
    for (const WindowRecord& window : desktop().windows) {
        // A record can stay in the list with alive false, so the list's size is not the answer.
        count += window.alive ? 1 : 0;
    }
    return count;
}

int heldDeviceContexts() {
    int count = 0;
    for (const WindowRecord& window : desktop().windows) {
        count += (window.alive && window.deviceContextHeld) ? 1 : 0;
    }
    return count;
}

int liveContexts() {
    int count = 0;
    for (const GlContext& context : desktop().contexts) {
        count += context.alive ? 1 : 0;
    }
    return count;
}

int registeredClasses() { return class_table::count(); }

int cursorDisplayCount() { return face::cursorDisplayCount(); }

int screenSaverStarts() { return desktop().screenSaverStarts; }

// The current context's state is copied into one static, which the next such call overwrites: copy
// the result to compare two moments. With no current context the look is the last state kept, or
// null if there is none.
const GlState* glState() {
    if (GlContext* context = currentGl()) {
        static GlState look;
        look = lookOf(*context);
        return &look;
    }
    return desktop().haveLastState ? &desktop().lastState : nullptr;
}

}  // namespace sim
