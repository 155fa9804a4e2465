// A demo's playback by the capture tool, and pictures of the demo's window to find among its
// frames: a run is recorded on a desktop, played back, and every picture the window showed must
// be one of the playback's frames.
#pragma once

#include "tests/e2e/x_session.h"  // first: gtest before Xlib's None

#include <string>
#include <unordered_set>
#include <vector>

// What the capture tool's playback of a demo transferred: a digest of each frame (a long run has
// too many frames to keep), and how many there were; -1 when the tool failed.
struct Playback {
    std::unordered_set<size_t> frames;
    int count = -1;
};

Playback playBack(const std::string& demo);

// A picture of the window: the part of it on the screen, and the window's row at the part's top.
struct Shot {
    std::string what;
    int scale;
    int firstRow;
    std::vector<unsigned char> pixels;
};

::testing::AssertionResult shownInPlayback(const Shot& shot, const Playback& playback, const std::string& demo);
// Whether the picture is one of the played frames (a part of the window: the same rows of one).

Shot shoot(Display* display, const std::string& what, const Geometry& window, int scale);
// The window's picture now, the part on the screen of the server.

bool shootOnceDrawn(Display* display, const std::string& what, const Geometry& window, int scale,
                    std::vector<Shot>* shots);
// Once the window's place shows a drawn frame (more than one colour), a few frames later, its
// picture; false when nothing was drawn there within 5 s.
