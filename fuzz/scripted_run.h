// A whole run of the program on the simulated desktop, scripted from a fuzz input: the screen, a
// pointer path, keys held over passes, failing platform calls and posted messages. Played in this
// process, after every piece of process-wide state, the program's and the desktop's, is put back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32.h"

struct PointerMove {
    int x;
    int y;
    int fromPass;
};

struct KeyHold {
    int virtualKey;
    int fromPass;
    int toPass;
};

struct FailingCall {
    int operation;  // index of sim::operationName
    int nthCall;
};

struct PostedMessage {
    int pass;
    bool toWindow;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

struct ScriptedRun {
    int screenWidth = 1920;
    int screenHeight = 1080;
    int passes = 1;  // Escape is held from this pass on
    std::vector<PointerMove> pointer;
    std::vector<KeyHold> keys;
    std::vector<FailingCall> failures;
    std::vector<PostedMessage> messages;
    bool pixelsKept = false;  // windows draw and show pixels; most runs skip that, for speed
};

// The most passes a decoded run asks for: a pass that keeps pixels transfers a zoomed frame of up
// to 1.9 million pixels, and every pass computes a whole frame, so runs stay short.
constexpr int maxScriptedPasses = 8;

ScriptedRun decodeRun(const uint8_t* data, size_t size);
// Any input decodes to a run, within the ranges of the capture tool's options; the empty input to
// a 1x1 screen, one pass.
std::string describeRun(const ScriptedRun& run);
// The run as the capture tool's options, on the first line, which the tool takes as they are. What
// it has no option for follows as notes, one a line: posted messages, windows that keep no pixels.

struct RunOutcome {
    int result;       // WinMain's
    int swaps;
    std::vector<std::string> boxes;  // "CAPTION: TEXT" of each message box, in order
    uint64_t shownHash;              // of the last image a swap showed, when asked for; 0 for none
    std::string problem;             // empty when the run kept every rule
};

RunOutcome playRun(const ScriptedRun& run, bool hashShownImage = false);
// Puts the program and the desktop back as at process start, plays the run through WinMain, and
// checks it: it ends by its last pass, WinMain returns 0, every message box is one of the program's
// own with its caption and icon, and a run without failures leaves no window, context or class.
// The desktop is put back once more at the end, so that the run keeps no memory.

void resetProgramState();
// The program's process-wide variables back to their values at process start.
