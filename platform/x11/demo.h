// Demos on the real desktop: `tarnive --record` writes what the program learned from outside, pass
// by pass; `--play` and `--timedemo` answer the program from a demo file instead. The layer's
// functions call the hooks below at their top, once each: a hook that answers (true) gives the
// function's result, otherwise the function goes on as without a demo.
#pragma once

#include <string>

#include "platform/common/demo_file.h"
#include "platform/common/fault_injection.h"
#include "platform/win32.h"

namespace x11 {

bool playing();
// Whether a demo is played (playback.cpp).

// ---- recording.cpp: the pass clock, recording, and the hooks
bool answersMetric(int index, int* value);
bool answersPointer(LPPOINT point, BOOL* result);
bool answersKey(int virtualKey, SHORT* state);
bool answersWindowRect(HWND window, LPRECT rect, BOOL* result);
bool answersSwap(HDC deviceContext, BOOL* result);
bool hookedCall(fault_injection::Operation operation, int* callNumber, bool* fails);
// Whether a demo is recorded or played and the call is not the hook's own; counts the call, and
// tells whether the played demo makes it fail.
void beginRealCall(fault_injection::Operation operation);
void endRealCall(fault_injection::Operation operation, int callNumber, bool failed);
// Around the hook's own call of the function: a failure is recorded.

template <typename Result, typename Call>
bool answersCall(fault_injection::Operation operation, Call call, Result* result) {
    // A call that can fail: it fails where the played demo says (giving 0, null or FALSE without
    // doing anything, as a scripted failure does on the simulated desktop), and while recording its
    // failures are written down.
    int number = 0;
    bool fails = false;
    if (!hookedCall(operation, &number, &fails)) {
        return false;
    }
    if (fails) {
        *result = Result();
        return true;
    }
    beginRealCall(operation);
    *result = call();
    endRealCall(operation, number, !*result);
    return true;
}

bool recordingTargetWritable(const char* path);
// Whether the demo could be written there, found out before the run by making and removing the
// temporary file it will be written through; false after the reason on standard error.
void startRecording(const char* path);
bool finishRecording();
// Writes the demo of the passes so far, whole or not at all; false (and the reason on standard
// error) when it could not. Once only: later calls do nothing and give true.
void catchStopSignals();
// While recording: SIGHUP, SIGINT and SIGTERM are noted (stop_signals.cpp) ...
void endIfStopSignalled();
// ... and acted on here, at a safe point: the demo so far is written, then the process ends as
// the signal says.

// ---- playback.cpp: the demo played, and timing
void startPlayback(const demo_file::Demo& demo, bool timed);
const demo_file::PassRun* playedRun(int pass);
// The played run of the pass; null past the demo's last pass.
int playedScreenWidth();
int playedScreenHeight();
void noteShownFrame();
// A swap showed a frame: counted and timed.
bool printTimedemo();
// The timedemo line on standard output, if timed; false when it could not be written.
const char* unplayableFailure(const demo_file::Demo& demo);
// The first failure of the demo that the X layer cannot make happen, or null.

}  // namespace x11
