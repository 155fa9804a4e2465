#include "tests/e2e/demo_playback_frames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

Playback playBack(const std::string& demo) {
    Playback playback;
    const std::string command = std::string(TARNIVE_CAPTURE) + " --play " + demo + " --frames /dev/stdout";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return playback;
    }
    std::string frame(230400, '\0');
    int count = 0;
    while (std::fread(&frame[0], 1, frame.size(), pipe) == frame.size()) {
        playback.frames.insert(std::hash<std::string>()(frame));
        ++count;
    }
    playback.count = pclose(pipe) == 0 ? count : -1;
    return playback;
}

namespace {

// The frame rows a picture shows (bottom row first, as the program stores them) when each
// scale x scale block is one colour: all 240 when the whole window was on the screen.
bool framePart(const Shot& shot, std::string* rows, int* firstFrameRow) {
    if (shot.firstRow % shot.scale != 0 || !frameRowsFromPicture(shot.pixels, shot.scale, rows)) {
        return false;
    }
    // The window's top rows are the frame's last.
    *firstFrameRow = 240 - shot.firstRow / shot.scale - static_cast<int>(rows->size() / 960);
    return true;
}

}  // namespace

// Whether the picture is one of the played frames. A picture of a part of the window is matched
// against the same rows of every frame, so the frames are read again for it.
::testing::AssertionResult shownInPlayback(const Shot& shot, const Playback& playback, const std::string& demo) {
    std::string rows;
    int firstFrameRow = 0;
    if (!framePart(shot, &rows, &firstFrameRow)) {
        return ::testing::AssertionFailure() << shot.what << ": not a " << shot.scale << "x zoom of frame rows";
    }
    if (rows.size() == 230400) {
        return playback.frames.count(std::hash<std::string>()(rows)) != 0
                   ? ::testing::AssertionSuccess()
                   : ::testing::AssertionFailure() << shot.what << ": no frame of the playback";
    }
    const std::string command = std::string(TARNIVE_CAPTURE) + " --play " + demo + " --frames /dev/stdout";
    FILE* pipe = popen(command.c_str(), "r");
    std::string frame(230400, '\0');
    bool found = false;
    while (pipe != nullptr && !found && std::fread(&frame[0], 1, frame.size(), pipe) == frame.size()) {
        found = frame.compare(static_cast<size_t>(firstFrameRow) * 960, rows.size(), rows) == 0;
    }
    if (pipe != nullptr) {
        pclose(pipe);
    }
    return found ? ::testing::AssertionSuccess()
                 : ::testing::AssertionFailure() << shot.what << ": no frame of the playback has those rows";
}

// The window's picture now, the part on the screen of the server.
Shot shoot(Display* display, const std::string& what, const Geometry& window, int scale) {
    const int top = std::max(window.y, 0);
    const int bottom = std::min(window.y + window.height, DisplayHeight(display, DefaultScreen(display)));
    const Geometry visible = {window.x, top, window.width, bottom - top};
    return Shot{what, scale, top - window.y, readScreen(display, visible)};
}

bool shootOnceDrawn(Display* display, const std::string& what, const Geometry& window, int scale,
                    std::vector<Shot>* shots) {
    // A window shows nothing but its background until its first swap, which a loaded machine or a
    // sanitized build may take a while to reach: every frame has stars, so wait for more than one
    // colour.
    const auto drawn = [&] {
        const Shot shot = shoot(display, what, window, scale);
        for (size_t at = 3; at + 3 <= shot.pixels.size(); at += 3) {
            if (std::memcmp(&shot.pixels[at], &shot.pixels[0], 3) != 0) {
                return true;
            }
        }
        return false;
    };
    if (!waitUntil(drawn, 5000)) {
        return false;
    }
    sleepFor(150);
    shots->push_back(shoot(display, what, window, scale));
    return true;
}
