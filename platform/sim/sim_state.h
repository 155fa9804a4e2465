// The simulated desktop's inner state, shared by its topic files. Records are created when the
// program creates platform objects (window, context), never per pass.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/common/class_table.h"
#include "platform/common/demo_recording.h"
#include "platform/common/fault_injection.h"
#include "platform/sim/sim_control.h"
#include "platform/win32.h"

namespace sim {

// Every operation that can be traced and made to fail, by the platform's own name.
using namespace fault_injection;

void beginNextPassIfDue();
// Moves to the next pass at the program's first pointer reading after a swap.
bool enter(Operation operation);
// Counts the call; true when it is scripted to fail.
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One line of the trace, when tracing is on.
bool tracing();

struct GlContext;

struct WindowRecord {
    bool alive;
    const class_table::WindowClass* windowClass;
    DWORD style;
    RECT rect;  // outer rectangle = client area: windows here have no frame
    bool visible;
    int pixelFormat;  // 0: none set yet
    bool deviceContextHeld;
    std::vector<unsigned char> backBuffer;   // RGB, row 0 at the bottom, like GL
    std::vector<float> depthBuffer;
    bool depthUniform;   // every depth value is uniformDepth, as after a clear
    float uniformDepth;
    std::vector<unsigned char> frontBuffer;  // what the screen shows
    int bufferWidth;
    int bufferHeight;
};

struct GlContext {
    bool alive;
    int pixelFormat;
    GlState state;
    unsigned matrixMode;
    unsigned blendSource;
    unsigned blendDestination;
    unsigned perspectiveHint;
    float colour[4];
    float lightAmbient[4];
    float lightDiffuse[4];
    float lightPosition[4];
};

struct Desktop {
    int screenWidth = 1920;
    int screenHeight = 1080;
    std::vector<WindowRecord> windows;  // handle n is index n - 1; handles are never reused
    std::vector<GlContext> contexts;    // likewise
    int currentContext = 0;             // handle number, 0 for none
    int currentDrawable = 0;            // window handle number the context draws into
    int activeWindow = 0;
    int focusWindow = 0;
    int cursorCount = 0;
    int passesSwapped = 0;
    int pass = 1;               // the pass the program is in, as input and messages see it
    bool swapPending = false;   // a swap ended the pass's drawing; the next pass has not begun
    Operation priorOperation = operationCount;  // the call before the current one
    int heldKeyReported = 0;    // the key the last GetAsyncKeyState reported down, or 0
    int screenSaverStarts = 0;
    GlState lastState = {};
    bool haveLastState = false;
    bool pixelsKept = true;     // windows take buffers for their client area
    struct Placement {
        int fromPass;
        int toPass;
        RECT rect;
    };
    std::vector<Placement> placements;  // in pass order
    size_t nextPlacement = 0;           // the first of them whose passes are not over
};
Desktop& desktop();

// Handles are small numbers dressed as pointers; 0 is null.
inline HWND windowHandleOf(int number) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(number)); }
inline int windowNumberOf(HWND window) { return static_cast<int>(reinterpret_cast<uintptr_t>(window)); }
WindowRecord* liveWindow(HWND window);
// The record of a live window, or null.
HDC deviceContextOf(int windowNumber);
WindowRecord* windowOfDeviceContext(HDC deviceContext, int* number);
// The live window a device context belongs to, or null.
GlContext* currentGl();
// The current context, or null; GL calls without one do nothing.
WindowRecord* currentTarget();
// The live window the current context draws into, or null.
void sizeBuffers(WindowRecord& window);
// Back, depth and front buffers the size of the client area.
void keepShownImage(WindowRecord& window);
// Moves a dying window's screen image aside, if it was the last one a swap showed.
void noteShown(int windowNumber);
LRESULT sendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the window's class procedure at once.
void deliverScheduledMessages();
// Posts the scripted messages due by the current pass.
void notifyTransfer(const unsigned char* bytes, int width, int height);
void notifyTransferStored(const unsigned char* bytes, int width, int height);
// Keeps the bytes as the last transfer, then calls the transfer hook.
void notifySwap();

// Each topic's part of resetDesktop: its own records back to their state at process start.
void resetInput();
void resetMessages();
void resetMessageBoxes();
void resetGlContexts();
void resetClasses();

}  // namespace sim
