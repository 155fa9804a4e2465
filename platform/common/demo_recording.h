// Recording a demo: the platform's functions (face_*.cpp) tell what they answered the program, with the pass it was in
// (passes only go on), and the answers become a demo file's runs, identical passes joined.
#pragma once

#include "platform/common/demo_file.h"

namespace demo_recording {

void start();
// Forgets anything recorded and begins; until then every note is ignored.
bool active();
// Whether a demo is being recorded.
void noteScreen(int width, int height);
// The screen size the program was told (the first answer is kept).
void notePointer(int pass, int x, int y);
// A pointer reading that succeeded.
void noteKey(int pass, int virtualKey, bool down);
// A key's answer; the first answer for each key in a pass counts.
void notePlaced(int pass, int left, int top, int width, int height);
// The window's rectangle as told, where it was elsewhere than asked.
void noteFailure(const char* operation, int nthCall);
// The nth call of the operation failed.
demo_file::Demo finish(int passes);
// The demo of the passes 1 to passes (at least 1), and recording ends.

}  // namespace demo_recording
