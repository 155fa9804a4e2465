// The simulated desktop's control surface: how the capture tool and the tests script a run and
// look at what it did. The program itself never sees this; it only calls the platform functions.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/win32.h"

namespace sim {

// Scripting, before the run. Passes are counted by SwapBuffers calls, one per pass: pass P runs
// from the program's first pointer reading after swap P - 1 to that of pass P + 1, so it takes
// in the window keys that the program tests after its swap.
void setScreen(int width, int height);
// The primary screen's size (default 1920x1080).
void setPointer(int x, int y, int fromPass);
// The pointer stands at (x, y) from that pass on (default: the screen's centre).
void holdKey(int virtualKey, int fromPass, int toPass);
// The key or button is down during passes fromPass..toPass.
bool failCall(const char* operation, int nthCall);
// The nth call (from 1) of the named platform operation fails; false for an unknown name.
bool isOperation(const char* name);
// Whether the name is one of the operations that failCall knows.
void postAtPass(int pass, bool toWindow, UINT message, WPARAM wParam, LPARAM lParam);
// Posts a message at the first queue look of that pass, to the live window or to the thread.
void setTrace(FILE* out);
// One line per platform call to out (null: no trace).
void setMessageBoxOutput(FILE* out);
// Each message box as one line "CAPTION: TEXT" (default: standard output).
int messageBoxOutputError();
// The system's error (errno) of the first box line that could not be written there, 0 if none.

void resetDesktop();
// Puts the whole desktop back as it was when the process started: screen, script, faults, hooks,
// trace, windows, contexts, classes, queue and message boxes. For harnesses that run the program
// more than once in one process; the program's own variables are theirs to put back.
const char* operationName(int index);
// The name of operation `index` (from 0) as failCall takes it; null past the last one.
void setPixelsKept(bool kept);
// Whether windows keep pixels (default: yes). Without, their buffers are empty, so clears, pixel
// transfers and swaps show nothing, while every call, state and message goes on as before: for
// harnesses that look only at the course of a run. Applies to windows created or resized later.
bool setWindowRect(HWND window, RECT rect);
// Puts a live window's rectangle at any value, telling nobody; its buffers keep their size. For
// probing the pointer mapping at rectangles no window of the program has. False for no window.

// Called with the bytes of every pixel transfer that reached a window, in memory order.
typedef void (*TransferHook)(const unsigned char* bytes, int width, int height, void* user);
void setTransferHook(TransferHook hook, void* user);
// Called at every SwapBuffers with the number of swaps made so far.
typedef void (*SwapHook)(int swapsSoFar, void* user);
void setSwapHook(SwapHook hook, void* user);

// Looking at the run.
int currentPass();
int swapCount();
int liveWindows();
int heldDeviceContexts();
int liveContexts();
int registeredClasses();
int cursorDisplayCount();
int messageBoxCount();
const char* messageBoxCaption(int index);
const char* messageBoxText(int index);
UINT messageBoxType(int index);
int screenSaverStarts();
// Times the default handling started the screen saver or powered the monitor down.

// The last image a buffer swap showed: the client area, rows top first, RGB; null if none.
const unsigned char* shownImage(int* width, int* height);
// The bytes of the last pixel transfer that reached a window (230400 for a frame); null if none.
const unsigned char* lastTransfer(int* size);

// GL state of the current context as it is at the call (or of the last one made current, once it
// is gone).
struct GlState {
    float clearColor[4];
    double clearDepth;
    bool depthTest;
    bool texture2d;
    bool light1;
    bool lighting;
    bool blend;
    unsigned depthFunc;
    unsigned shadeModel;
    float zoomX;
    float zoomY;
    int zoomCalls;
    int viewport[4];
    double perspective[4];  // field of view, aspect, near, far of the last gluPerspective
    int perspectiveCalls;
};
const GlState* glState();

}  // namespace sim
