// The simulated desktop's table: what its topic files answer for the platform's functions
// (platform/backend.h). Every program that links the simulated desktop runs on it, chosen before
// main: the harnesses and the capture tool never choose a backend.
#include "platform/sim/sim_state.h"

using namespace sim;

namespace {

const PlatformBackend simulatedDesktop = {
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
    [](HDC) { return 0.0; },     // refreshRate: none, so no pass sleeps before its work either
    nullptr,                     // finishFrame
    presentNow,
    nullptr,                     // glCalls: the GL names are its own (gl.cpp)
    false,  // staleKeysIgnored: its keys are scripted, held from the pass the script says
};

const bool chosen = (platform_backend::select(&simulatedDesktop), true);

}  // namespace

void sim::selectSimulatedDesktop() {
    (void)chosen;
    platform_backend::select(&simulatedDesktop);
}

