// The pass clock, recording a demo, and the hooks through which the layer's functions answer the
// program from a played demo. Passes are counted as on the simulated desktop: a pass begins at the
// program's first pointer reading after a swap, except the reading that M's move makes right after
// M was seen down, which still belongs to the swapped pass.
#include <sys/stat.h>

#include <cstdio>

#include "platform/common/demo_recording.h"
#include "platform/common/window_rect.h"
#include "platform/x11/demo.h"
#include "platform/x11/x11_layer.h"
#include "platform/common/output_file.h"

namespace x11 {

namespace {

int pass = 1;
bool swapPending = false;
bool lastWasMDown = false;  // the last question was M's, and M was down
using fault_injection::Operation;
bool inside[fault_injection::operationCount];  // a hook is calling the function it hooks
bool recordingOn = false;
bool recordingFinished = false;
const char* recordPath = nullptr;
int pointerPass = 0;  // the pass whose pointer was read, while recording
POINT passPointer = {0, 0};

bool hooked(Operation operation) { return (recordingOn || playing()) && !inside[operation]; }

void tickAtPointer() {
    if (swapPending && !lastWasMDown) {
        swapPending = false;
        ++pass;
    }
    lastWasMDown = false;
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The pointer told while a demo is played or recorded: the played pass's, or the real one.
BOOL demoPointer(LPPOINT point) {
    if (playing()) {
        const demo_file::PassRun* run = playedRun(pass);
        const bool known = run != nullptr && run->pointerKnown;
        *point = known ? POINT{run->pointerX, run->pointerY} : POINT{playedScreenWidth() / 2, playedScreenHeight() / 2};
        return TRUE;
    }
    if (pointerPass == pass) {
        // One pointer a pass, as the demo keeps it: a second reading (the view takes two, M's
        // move a third) gives the pass's first, so that what the program saw is what is written.
        *point = passPointer;
        return TRUE;
    }
    if (!GetCursorPos(point)) {
        return FALSE;
    }
    pointerPass = pass;
    passPointer = *point;
    demo_recording::notePointer(pass, point->x, point->y);
    return TRUE;
}

bool playedKeyDown(int virtualKey) {
    const demo_file::PassRun* run = playedRun(pass);
    if (run == nullptr || pass > run->lastPass) {
        return virtualKey == VK_ESCAPE;  // after the recorded run: it ends
    }
    for (int key : run->keysDown) {
        if (key == virtualKey) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool answersMetric(int index, int* value) {
    if (!hooked(fault_injection::opGetSystemMetrics)) {
        return false;
    }
    lastWasMDown = false;
    if (!playing()) {
        demo_recording::noteScreen(primaryWidth(), primaryHeight());
        return false;
    }
    // The recorded screen: the window is centred on it, wherever the real screen's centre is.
    *value = index == SM_CXSCREEN ? playedScreenWidth() : index == SM_CYSCREEN ? playedScreenHeight() : 0;
    return true;
}

bool answersPointer(LPPOINT point, BOOL* result) {
    if (point == nullptr || !hooked(fault_injection::opGetCursorPos)) {
        return false;
    }
    tickAtPointer();
    return answersCall(fault_injection::opGetCursorPos, [&] { return demoPointer(point); }, result);
}

bool answersKey(int virtualKey, SHORT* state) {
    if (!hooked(fault_injection::opGetAsyncKeyState)) {
        return false;
    }
    bool down = false;
    if (playing()) {
        down = playedKeyDown(virtualKey);
        if (virtualKey == VK_ESCAPE && !down) {
            // The person watching may end the playback early.
            inside[fault_injection::opGetAsyncKeyState] = true;
            down = (static_cast<uint16_t>(GetAsyncKeyState(VK_ESCAPE)) & 0x8000u) != 0;
            inside[fault_injection::opGetAsyncKeyState] = false;
        }
    } else {
        inside[fault_injection::opGetAsyncKeyState] = true;
        down = (static_cast<uint16_t>(GetAsyncKeyState(virtualKey)) & 0x8000u) != 0;
        inside[fault_injection::opGetAsyncKeyState] = false;
        demo_recording::noteKey(pass, virtualKey, down);
    }
    lastWasMDown = virtualKey == 'M' && down;
    *state = down ? static_cast<SHORT>(-32768) : static_cast<SHORT>(0);
    return true;
}

bool answersWindowRect(HWND window, LPRECT rect, BOOL* result) {
    if (!hooked(fault_injection::opGetWindowRect) || rect == nullptr) {
        return false;
    }
    lastWasMDown = false;
    inside[fault_injection::opGetWindowRect] = true;
    *result = GetWindowRect(window, rect);
    inside[fault_injection::opGetWindowRect] = false;
    const WindowRecord* record = *result ? findWindow(window) : nullptr;
    if (record == nullptr || !record->placeAsked) {
        return true;
    }
    if (playing()) {
        // The recorded place where there is one, else the place asked, as on the simulated desktop.
        const demo_file::PassRun* run = playedRun(pass);
        *rect = run != nullptr && run->placed ? window_rect::at(run->windowLeft, run->windowTop, run->windowWidth,
                                                                run->windowHeight)
                                              : record->askedRect;
    } else if (!sameRect(*rect, record->askedRect)) {
        demo_recording::notePlaced(pass, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    }
    return true;
}

bool answersSwap(HDC deviceContext, BOOL* result) {
    if (!hooked(fault_injection::opSwapBuffers)) {
        return false;
    }
    lastWasMDown = false;
    swapPending = true;
    answersCall(fault_injection::opSwapBuffers, [&] { return SwapBuffers(deviceContext); }, result);
    if (*result) {
        noteShownFrame();
    }
    return true;
}

bool hookedCall(Operation operation, int* callNumber, bool* fails) {
    if (!hooked(operation)) {
        return false;
    }
    // Only the played demo's failures are scripted; while recording every call is counted too,
    // so that a failure is written with the number the playback will count it by.
    *fails = fault_injection::countCall(operation, callNumber);
    return true;
}

void beginRealCall(Operation operation) { inside[operation] = true; }

void endRealCall(Operation operation, int callNumber, bool failed) {
    inside[operation] = false;
    if (failed && !playing()) {
        demo_recording::noteFailure(fault_injection::nameOf(operation), callNumber);
    }
}

bool recordingTargetWritable(const char* path) {
    // A pipe or a device is not tried: opening it would already be the write (a reader at a
    // pipe's other end would see its end).
    struct stat status;
    if (stat(path, &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
        return true;
    }
    OutputFile output;
    openOutput(path, &output);
    const bool writable = !output.failed;
    if (!writable) {
        std::fprintf(stderr, "tarnive: cannot write %s: %s\n", path, output.reason.c_str());
    }
    abandonOutput(&output);
    return writable;
}

void startRecording(const char* path) {
    recordingOn = true;
    recordPath = path;
    demo_recording::start();
    catchStopSignals();
}

bool finishRecording() {
    if (!recordingOn || recordingFinished) {
        return true;
    }
    recordingFinished = true;
    const std::string text = demo_file::write(demo_recording::finish(pass));
    setOutputProgram("tarnive");
    return writeWholeFile(recordPath, text.data(), text.size());
}

}  // namespace x11
