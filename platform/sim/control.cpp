// Scripting, tracing and fault injection of the simulated desktop, and the looks at its state.
#include "platform/sim/sim_state.h"

namespace sim {

static FILE* traceOut = nullptr;
static TransferHook transferHook = nullptr;
static void* transferUser = nullptr;
static SwapHook swapHook = nullptr;
static void* swapUser = nullptr;
// operationCount stands for no operation yet.
static Operation lastOperation = operationCount;

// Built on the first call, so it is ready even for code that runs while other static objects are
// being set up.
Desktop& desktop() {
    static Desktop instance;
    return instance;
}

// Shifts the previous operation into priorOperation before counting this one, so that code running
// later in the same operation can ask what came directly before it. The result says whether the
// caller is to fail.
bool enter(Operation operation) {
    desktop().priorOperation = lastOperation;
    lastOperation = operation;
    int call = 0;
    const bool fails = countCall(operation, &call);
    if (fails) {
        // The recording gets the failure and its call number whether or not tracing is on.
        demo_recording::noteFailure(nameOf(operation), call);
    }
    if (fails && traceOut != nullptr) {
        std::fprintf(traceOut, "[pass %d] %s: call %d fails as scripted\n", currentPass(), nameOf(operation), call);
    }
    return fails;
}

bool tracing() { return traceOut != nullptr; }

void trace(const char* format, ...) {
    if (traceOut == nullptr) {
        return;
    }
    std::fprintf(traceOut, "[pass %d] ", currentPass());
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(traceOut, format, arguments);
    va_end(arguments);
    std::fputc('\n', traceOut);
}

bool isOperation(const char* name) { return fault_injection::isOperation(name); }

bool failCall(const char* operation, int nthCall) { return fault_injection::failCall(operation, nthCall); }

void setTrace(FILE* out) { traceOut = out; }

// Null outside the range, so a caller can list the names from 0 until it meets null.
const char* operationName(int index) { return index >= 0 && index < operationCount ? nameOf(static_cast<Operation>(index)) : nullptr; }

// Replaces the desktop's state, then clears what is kept outside it: fault counts, hooks, the
// trace and the state behind each reset function. The trace is off before those functions run, so
// nothing they do is written to the old output.
void resetDesktop() {
    desktop() = Desktop{};
    fault_injection::reset();
    traceOut = nullptr;
    transferHook = nullptr;
    transferUser = nullptr;
    swapHook = nullptr;
    swapUser = nullptr;
    lastOperation = operationCount;
    resetInput();
    resetMessages();
    resetMessageBoxes();
    resetGlContexts();
    resetClasses();
}

// The user pointer is handed back unchanged with each transfer; a null hook turns the notices off.
void setTransferHook(TransferHook hook, void* user) {
    transferHook = hook;
    transferUser = user;
}

void setSwapHook(SwapHook hook, void* user) {
    swapHook = hook;
    swapUser = user;
}

void notifyTransfer(const unsigned char* bytes, int width, int height) {
    if (transferHook != nullptr) {
        transferHook(bytes, width, height, transferUser);
    }
}

void notifySwap() {
    if (swapHook != nullptr) {
        swapHook(desktop().passesSwapped, swapUser);
    }
}

int currentPass() { return desktop().pass; }

int swapCount() { return desktop().passesSwapped; }

// A pass ends with its window keys, after its swap, so a key held "during pass P" is seen by
// every test of pass P. The next pass begins with its pointer reading; the one pointer reading
// that still belongs to the swapped pass is the M move's, which directly follows a held M.
void beginNextPassIfDue() {
    Desktop& state = desktop();
    // priorOperation is set by enter, so this has to run after the pointer reading has been
    // entered. With a swap pending in pass 5, a reading straight after a key test that reported M
    // leaves both the pass and the flag alone; the next reading without one clears the flag and
    // makes it pass 6.
    const bool movesWindow = state.priorOperation == opGetAsyncKeyState && state.heldKeyReported == 'M';
    if (state.swapPending && !movesWindow) {
        state.swapPending = false;
        state.pass += 1;
    }
}

int liveWindows() {
    int count = 0;
    for (const WindowRecord& window : desktop().windows) {
        count += window.alive ? 1 : 0;
    }
    return count;
}

// Counts windows with a context held, so one window adds at most 1.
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

int cursorDisplayCount() { return desktop().cursorCount; }

int screenSaverStarts() { return desktop().screenSaverStarts; }

// The current context's state, else the last state kept, else null. The pointer leads to the live
// state and not to a copy, so what it shows can change with later calls, and resetDesktop
// overwrites the kept one.
const GlState* glState() {
    if (GlContext* context = currentGl()) {
        return &context->state;
    }
    return desktop().haveLastState ? &desktop().lastState : nullptr;
}

}  // namespace sim
