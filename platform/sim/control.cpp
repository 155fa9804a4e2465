// Scripting, tracing and fault injection of the simulated desktop, and the looks at its state.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/sim/sim_state.h"

namespace sim {

static const char* const operationNames[operationCount] = {
    "GetModuleHandleA", "LoadIconA", "LoadCursorA", "RegisterClassA", "UnregisterClassA",
    "AdjustWindowRectEx", "CreateWindowExA", "ShowWindow", "SetForegroundWindow", "SetFocus",
    "DestroyWindow", "MoveWindow", "GetWindowRect", "DefWindowProcA", "PeekMessageA",
    "TranslateMessage", "DispatchMessageA", "PostMessageA", "SendMessageA", "PostQuitMessage",
    "MessageBoxA", "GetAsyncKeyState", "GetCursorPos", "ShowCursor", "GetSystemMetrics", "GetDC",
    "ReleaseDC", "ChoosePixelFormat", "SetPixelFormat", "wglCreateContext", "wglMakeCurrent",
    "wglDeleteContext", "SwapBuffers", "gl",
};

struct Fault {
    Operation operation;
    int nthCall;
};

static int callCounts[operationCount];
static std::vector<Fault> faults;
static FILE* traceOut = nullptr;
static TransferHook transferHook = nullptr;
static void* transferUser = nullptr;
static SwapHook swapHook = nullptr;
static void* swapUser = nullptr;
static Operation lastOperation = operationCount;

Desktop& desktop() {
    static Desktop instance;
    return instance;
}

bool enter(Operation operation) {
    desktop().priorOperation = lastOperation;
    lastOperation = operation;
    const int call = ++callCounts[operation];
    for (const Fault& fault : faults) {
        if (fault.operation == operation && fault.nthCall == call) {
            if (traceOut != nullptr) {
                std::fprintf(traceOut, "[pass %d] %s: call %d fails as scripted\n", currentPass(),
                             operationNames[operation], call);
            }
            return true;
        }
    }
    return false;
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

// The operation of that name, or operationCount for none.
static Operation operationNamed(const char* name) {
    int index = 0;
    while (index < operationCount && std::strcmp(operationNames[index], name) != 0) {
        ++index;
    }
    return static_cast<Operation>(index);
}

bool isOperation(const char* name) { return operationNamed(name) != operationCount; }

bool failCall(const char* operation, int nthCall) {
    const Operation named = operationNamed(operation);
    if (named == operationCount || nthCall < 1) {
        return false;
    }
    faults.push_back(Fault{named, nthCall});
    return true;
}

void setTrace(FILE* out) { traceOut = out; }

const char* operationName(int index) { return index >= 0 && index < operationCount ? operationNames[index] : nullptr; }

void resetDesktop() {
    desktop() = Desktop{};
    std::fill(std::begin(callCounts), std::end(callCounts), 0);
    faults.clear();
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

const GlState* glState() {
    if (GlContext* context = currentGl()) {
        return &context->state;
    }
    return desktop().haveLastState ? &desktop().lastState : nullptr;
}

}  // namespace sim
