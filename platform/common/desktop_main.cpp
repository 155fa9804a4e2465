// The real program's entry: answer --help or --version, read a demo to play, or connect to the X
// display and run the system's WinMain, recording or playing a demo when asked.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/common/demo_file.h"
#include "platform/x11/command_line.h"
#include "platform/x11/demo.h"
#include "platform/x11/x11_layer.h"

// The demo to play, read whole before anything runs; false after its reason on standard error.
static bool loadDemo(const x11::DemoRequest& request) {
    if (request.playPath == nullptr) {
        return true;
    }
    demo_file::Demo demo;
    std::string reason;
    if (!demo_file::readFile(request.playPath, &demo, &reason)) {
        std::fprintf(stderr, "tarnive: cannot read demo %s: %s\n", request.playPath, reason.c_str());
        return false;
    }
    if (const char* operation = x11::unplayableFailure(demo)) {
        std::fprintf(stderr,
                     "tarnive: cannot play demo %s: the X layer cannot make %s fail (tarnive-capture --play "
                     "plays it)\n",
                     request.playPath, operation);
        return false;
    }
    x11::startPlayback(demo, request.timed);
    if (request.timed) {
        // Unpaced: Mesa's and NVIDIA's GL wait for no vertical blank.
        setenv("vblank_mode", "0", 1);
        setenv("__GL_SYNC_TO_VBLANK", "0", 1);
    }
    return true;
}

int main(int argc, char** argv) {
    int status = 0;
    x11::DemoRequest request;
    if (!x11::readCommandLine(argc, argv, &status, &request)) {
        return status;
    }
    if (!loadDemo(request)) {
        return 2;
    }
    if (request.recordPath != nullptr && !x11::recordingTargetWritable(request.recordPath)) {
        return 1;
    }
    if (!x11::openDisplay()) {
        // Without a display there is no window and no key to read, so Escape could never end it.
        std::fprintf(stderr, "tarnive: cannot open the X display \"%s\"; the demo needs an X server\n",
                     XDisplayName(nullptr));
        return 1;
    }
    if (request.recordPath != nullptr) {
        x11::startRecording(request.recordPath);
    }
    int result = WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), 1);
    x11::closeDisplay();
    const bool written = x11::finishRecording();
    // A stop signal noted after the run's last message check (while the display closed, or while
    // the demo was written) still ends the process as it says, not with the run's status.
    x11::endIfStopSignalled();
    if (!written || !x11::printTimedemo()) {
        result = 1;
    }
    return result;
}
