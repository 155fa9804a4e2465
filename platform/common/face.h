// What the files that define the platform's functions (face_*.cpp) share: the check every call
// goes through, the backend they call, and what the face notes about each live window.
#pragma once

#include "platform/backend.h"
#include "platform/common/fault_injection.h"

namespace face {

inline const PlatformBackend& backend() { return platform_backend::current(); }

bool enter(fault_injection::Operation operation, int* callNumber = nullptr);
// Every platform call begins here: it is counted, and true means that it is scripted (or a played
// demo says) to fail. A scripted failure is traced and, while a demo is recorded, written down.
void noteRealFailure(fault_injection::Operation operation, int callNumber);
// A live backend's call failed by itself: while recording, the demo says so.

template <typename Result, typename Call>
Result failable(fault_injection::Operation operation, Call call) {
    // A call that can fail: where it is made to, it gives 0, null or FALSE without reaching the
    // backend; otherwise the backend's own failure is written into a recorded demo.
    int number = 0;
    if (enter(operation, &number)) {
        return Result();
    }
    const Result result = call();
    if (!result) {
        noteRealFailure(operation, number);
    }
    return result;
}

int windowNumber(HWND window);
// A handle as the trace shows it.

// ---- face_windows.cpp: what the face knows of each live window
struct WindowNote {
    HWND handle;
    bool placeAsked;       // CreateWindowExA made it, or MoveWindow moved it: askedRect holds
    RECT askedRect;        // where the program asked it to be
    bool refusesSaver;     // its procedure refused the screen saver when it was shown
    bool defaultedSaver;   // DefWindowProcA saw SC_SCREENSAVE or SC_MONITORPOWER for it
};
WindowNote* windowNote(HWND window);
// The note of a window made through CreateWindowExA and not yet destroyed, or null.

// ---- face_input.cpp
int cursorDisplayCount();

// ---- face_messages.cpp
void setSafePoint(void (*check)());
// The check run where the program may safely be ended: each look at the message queue, and the
// waits of a backend that blocks (a message box waiting for OK). The desktop's stop signals.
void safePoint();
// Runs the check; a backend's blocking wait calls it each time it wakes.

// ---- face_gl.cpp
typedef void (*SwapObserver)(int swapsSoFar, void* user);
void setSwapObserver(SwapObserver observer, void* user);
// Called after every SwapBuffers call, failed ones too, with the number of calls so far.

// Each file's part of reset.
void resetWindows();
void resetInput();
void resetGl();

void reset();
// The face's own state back to process start: counts, the pass clock, the latch, playback, the
// screen-saver question, the window notes, the display count, the swap observer, the trace.

}  // namespace face
