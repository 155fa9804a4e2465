// Scripting, tracing and fault injection of the simulated desktop, and the looks at its state.
#include "platform/common/face.h"
#include "platform/common/pass_clock.h"
#include "platform/sim/sim_state.h"

namespace sim {

static TransferHook transferHook = nullptr;
static void* transferUser = nullptr;

// The simulated desktop's answers, for the platform's functions (platform/backend.h). It is the
// backend of every program that links it: harnesses never choose one.
static const PlatformBackend simulatedDesktop = {
    "sim",
    false,  // live: its answers are scripted, so a failure happens again when scripted again
    true,   // glCounted: its GL subset counts every call as "gl"
    false,  // asksScreenSaver: there is no screen saver; the default handling counts its starts
    nullptr, nullptr,  // open, close: the harness runs WinMain itself
    pumpEvents, keyHeld, pointerPosition, screenMetric, cursorCountChanged,
    moduleHandle, loadIcon, loadCursor, registerClass, unregisterClass, adjustWindowRect, createWindow,
    showWindow, setForegroundWindow, setFocus, destroyWindow, moveWindow, windowRect, defaultSystemCommand,
    peekMessage, translateMessage, dispatchMessage, postMessage, sendMessage, postQuitMessage, messageBox,
    [](bool) {},
    getDC, releaseDC, choosePixelFormat, setPixelFormat, createContext, makeCurrent, deleteContext,
    [](HDC) { return true; },    // swapWaits: a swap here takes no time and never waits
    [](HDC) { return 60.0; },    // refreshRate
    nullptr,                     // finishFrame
    presentNow,
};

static const bool chosen = (platform_backend::select(&simulatedDesktop), true);

Desktop& desktop() {
    static Desktop instance;
    return instance;
}

bool isOperation(const char* name) { return fault_injection::isOperation(name); }

bool failCall(const char* operation, int nthCall) { return fault_injection::failCall(operation, nthCall); }

void setTrace(FILE* out) { call_trace::setOutput(out); }

const char* operationName(int index) { return index >= 0 && index < operationCount ? nameOf(static_cast<Operation>(index)) : nullptr; }

void resetDesktop() {
    (void)chosen;
    platform_backend::select(&simulatedDesktop);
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

const GlState* glState() {
    if (GlContext* context = currentGl()) {
        return &context->state;
    }
    return desktop().haveLastState ? &desktop().lastState : nullptr;
}

}  // namespace sim
