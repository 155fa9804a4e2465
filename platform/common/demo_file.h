// Demo files: what a run of the program learned from outside, pass by pass, as a small text file
// that a backend answers from again. Passes are counted as the simulated desktop counts them: pass
// P runs from the program's first pointer reading after swap P - 1 to that of pass P + 1.
//
//   tarnive-demo 1
//   screen 1920x1080
//   pass 1-39 pointer 1010,420
//   pass 40 pointer 1010,420 keys ESC
//   fail wglCreateContext@1
//   end 40
//
// The first line names the format and its version. "screen WxH" comes once, before the passes.
// Each "pass P[-Q]" line gives what passes P to Q answered, and a run of passes with the same
// answers takes one line: the pointer (X,Y, screen coordinates; left out before any reading, when
// the pointer is at the screen's centre), the keys and buttons seen down (names joined by +), and
// the window's rectangle (left,top WxH) where it was elsewhere than the program asked. The lines
// cover the passes from 1 without a gap. "fail OP@K" says that the K-th call of the operation
// failed. "end N" closes the file: N passes were run. Empty lines and lines starting with # are
// left out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace demo_file {

const int lastPass = 2147483646;  // so that there is always a pass after the last one
const int maxKeys = 9;
const int maxScreenSide = 65535;  // of the screen and of a window

struct PassRun {
    int firstPass = 1;
    int lastPass = 1;
    bool pointerKnown = false;
    int pointerX = 0;
    int pointerY = 0;
    std::vector<int> keysDown;  // virtual keys, in the order of keyNames
    bool placed = false;        // the window was elsewhere than asked
    int windowLeft = 0;
    int windowTop = 0;
    int windowWidth = 0;
    int windowHeight = 0;
};

struct Failure {
    std::string operation;
    int nthCall = 1;
};

struct Demo {
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<PassRun> runs;  // consecutive, from pass 1
    std::vector<Failure> failures;
    int passes = 0;  // the end line's count
};

bool read(const char* text, size_t size, Demo* demo, std::string* reason);
// Reads a whole file's bytes; false with "line N: REASON" in *reason for anything it cannot take.
bool readFile(const char* path, Demo* demo, std::string* reason);
// The same from a file; a file that cannot be read gives the system's reason.
std::string write(const Demo& demo);
// The text of the demo, which read takes back as it was.

const char* keyName(int virtualKey);
// The name a demo gives the key (ESC, F1 to F5, M, LBUTTON, RBUTTON), or null.
int keyOfName(const std::string& name);
// The virtual key of the name, or 0.
int keyOrder(int virtualKey);
// The key's place in the order ESC F1 F2 F3 F4 F5 M LBUTTON RBUTTON (from 0); maxKeys for others.
const char* keyNameAt(int order);
// The name of the key at that place in the order (0 to maxKeys - 1).
bool sameAnswers(const PassRun& a, const PassRun& b);
// Whether two runs answer alike (their passes aside).
const PassRun* runOfPass(const Demo& demo, int pass);
// The run holding the pass, or null outside them.

}  // namespace demo_file
