#include "platform/common/demo_recording.h"

#include <algorithm>

namespace demo_recording {

namespace {

bool recording = false;
demo_file::Demo demo;
demo_file::PassRun current;  // the pass being recorded (firstPass == lastPass)
bool answered[256];          // the keys answered in the current pass

// The current pass joins the runs, then the next begins with its pointer.
void closeCurrent() {
    if (!demo.runs.empty() && demo.runs.back().lastPass + 1 == current.firstPass &&
        demo_file::sameAnswers(demo.runs.back(), current)) {
        demo.runs.back().lastPass = current.lastPass;
    } else {
        demo.runs.push_back(current);
    }
    current.firstPass = current.lastPass = current.lastPass + 1;
    current.keysDown.clear();
    current.placed = false;
    std::fill(std::begin(answered), std::end(answered), false);
}

// Brings the current pass up to the one named; passes nothing was heard in answer as the last.
void moveTo(int pass) {
    while (current.firstPass < pass && current.firstPass < demo_file::lastPass) {
        closeCurrent();
    }
}

}  // namespace

void start() {
    recording = true;
    demo = demo_file::Demo{};
    current = demo_file::PassRun{};
    std::fill(std::begin(answered), std::end(answered), false);
}

bool active() { return recording; }

void noteScreen(int width, int height) {
    if (recording && demo.screenWidth == 0) {
        demo.screenWidth = std::max(1, std::min(width, 65535));
        demo.screenHeight = std::max(1, std::min(height, 65535));
    }
}

void notePointer(int pass, int x, int y) {
    if (!recording) {
        return;
    }
    moveTo(pass);
    // The pass's first reading counts: the simulated desktop gives one pointer a pass.
    if (!current.pointerKnown || !answered[0]) {
        current.pointerKnown = true;
        current.pointerX = x;
        current.pointerY = y;
        answered[0] = true;
    }
}

void noteKey(int pass, int virtualKey, bool down) {
    if (!recording || demo_file::keyName(virtualKey) == nullptr) {
        return;
    }
    moveTo(pass);
    if (answered[virtualKey]) {
        return;
    }
    answered[virtualKey] = true;
    if (down) {
        current.keysDown.push_back(virtualKey);
        std::sort(current.keysDown.begin(), current.keysDown.end(), [](int a, int b) {
            return demo_file::keyOrder(a) < demo_file::keyOrder(b);
        });
    }
}

void notePlaced(int pass, int left, int top, int width, int height) {
    if (!recording) {
        return;
    }
    moveTo(pass);
    if (!current.placed) {
        current.placed = true;
        current.windowLeft = left;
        current.windowTop = top;
        current.windowWidth = std::max(0, std::min(width, 65535));
        current.windowHeight = std::max(0, std::min(height, 65535));
    }
}

void noteFailure(const char* operation, int nthCall) {
    if (recording) {
        demo.failures.push_back(demo_file::Failure{operation, nthCall});
    }
}

demo_file::Demo finish(int passes) {
    moveTo(std::max(1, passes));
    closeCurrent();
    demo.passes = demo.runs.back().lastPass;
    if (demo.screenWidth == 0) {
        demo.screenWidth = 1920;
        demo.screenHeight = 1080;
    }
    recording = false;
    return demo;
}

}  // namespace demo_recording
