// A demo played: the platform functions answer the program from it instead of the system. Its
// screen is the screen, its pointer and keys are each pass's, its window places are where the
// window was, and its failures happen again through the shared fault injection. After its last
// pass Escape is held, so a run that goes otherwise than recorded still ends. --timedemo also
// times every frame shown.
#pragma once

#include <string>

#include "platform/backend.h"
#include "platform/common/demo_file.h"
#include "platform/win32.h"

namespace demo_playback {

bool load(const char* path, const char* program, const PlatformBackend& backend, demo_file::Demo* demo,
          std::string* reason = nullptr);
// Reads the demo file whole and checks that the backend can play it; false after
// "PROGRAM: cannot read demo PATH: line N: REASON" or "PROGRAM: cannot play demo PATH: ..." on
// standard error, with the reason (after "PATH: ") in *reason where asked.
bool loadText(const char* text, size_t size, const char* name, const char* program, const PlatformBackend& backend,
              demo_file::Demo* demo, std::string* reason = nullptr);
// The same for a demo's bytes that are already in memory, named as a path would be.
bool playableBy(const demo_file::Demo& demo, const char* path, const char* program, const PlatformBackend& backend,
                std::string* reason = nullptr);
// Whether the backend can make every failure the demo names happen; false after the
// "cannot play demo" line.
const char* unplayableFailure(const demo_file::Demo& demo, bool glCounted);
// The first failure the demo names that the backend cannot make happen (gl, where its GL calls
// are the system's), or null.
void start(const demo_file::Demo& demo, bool timed);
// From now on the platform functions answer from the demo.
bool playing();
bool timing();
// Whether the demo is played under --timedemo: as fast as it goes, unpaced.

int screenWidth();
int screenHeight();
POINT pointer(int pass);
// The pass's pointer; at the screen's centre before the first reading, where the last run left
// it after the demo's end.
bool keyDown(int pass, int virtualKey);
// Whether the demo held the key in the pass; Escape after the demo's last pass.
bool placedRect(int pass, RECT* rect);
// The window's recorded rectangle in the pass, where it was elsewhere than asked.

void noteShownFrame();
// A swap showed a frame: counted and timed, under --timedemo.
bool printTimedemo(const char* program);
// Under --timedemo, the line "timedemo: N frames in S s: R fps (frame ms p50 A, p99 B, max C)" on
// standard output; false (after the reason) when standard output could not take it.

void reset();
// No demo is played, as at process start (for runs repeated in one process).

}  // namespace demo_playback
