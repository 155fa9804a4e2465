// The page's answers for the platform's functions (platform/backend.h).
#include "platform/web/page.h"
#include "platform/web/web_layer.h"

using namespace web;

const PlatformBackend webBackend = {
    "web",
    false,  // live: its failures are the page address's, scripted, and a demo's happen again the same
    true,   // glCounted: the GL subset here counts every call as "gl"
    true,   // asksScreenSaver: a refusing window holds the Screen Wake Lock
    nullptr, nullptr,  // open, close: the page runs the program and is always there
    pumpEvents, keyHeld, pointerPosition, screenMetric, cursorCountChanged,
    moduleHandle, loadIcon, loadCursor, registerClass, unregisterClass, adjustWindowRect, createWindow,
    showWindow, setForegroundWindow, setFocus, destroyWindow, moveWindow, windowRect,
    [](HWND, WPARAM) {},  // defaultSystemCommand: nothing to do; the saver's refusal is the face's
    peekMessage, translateMessage, dispatchMessage, postMessage, sendMessage, postQuitMessage, messageBox,
    [](bool hold) { tarnive_keep_awake(hold ? 1 : 0); },
    getDC, releaseDC, choosePixelFormat, setPixelFormat, createContext, makeCurrent, deleteContext,
    [](HDC) { return true; },  // swapWaits: the program waits for the page's animation frame after every swap
    [](HDC) { return 0.0; },   // refreshRate: the browser tells none; its frames pace the run
    nullptr,                   // finishFrame
    presentNow,
    nullptr,  // glCalls: the GL names are its own (gl.cpp)
    true,  // staleKeysIgnored: a key is held only after the page saw it go down
};
