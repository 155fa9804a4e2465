// The desktop program's entry: answer --help or --version, read a demo to play, choose the
// backend and reach its system, then run the system's WinMain, recording or playing a demo when
// asked; a stop signal during a recording still writes the demo first.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/common/command_line.h"
#include "platform/common/demo_file.h"
#include "platform/common/demo_playback.h"
#include "platform/common/demo_writing.h"
#include "platform/common/face.h"
#include "platform/common/output_file.h"
#include "platform/common/screen_saver_question.h"
#include "platform/common/stop_signals.h"
#include "platform/desktop_backends.h"

namespace {

const char* const program = "tarnive";

// The backends a person may ask for by name.
const PlatformBackend* const namedBackends[] = {&x11Backend, &waylandBackend};

const PlatformBackend* backendNamed(const char* name) {
    for (const PlatformBackend* backend : namedBackends) {
        if (std::strcmp(backend->name, name) == 0) {
            return backend;
        }
    }
    return nullptr;
}

// The backend this run uses: the one asked for (--backend before TARNIVE_BACKEND), else X11;
// null after a usage error's line for a name that is none of them.
const PlatformBackend* chooseBackend(const command_line::Request& request) {
    const char* environment = std::getenv("TARNIVE_BACKEND");
    const bool fromEnvironment = request.backend == nullptr && environment != nullptr && environment[0] != '\0';
    const char* name = request.backend != nullptr ? request.backend : fromEnvironment ? environment : nullptr;
    if (name == nullptr) {
        return &x11Backend;
    }
    if (const PlatformBackend* backend = backendNamed(name)) {
        return backend;
    }
    std::fprintf(stderr, "%s: %s%s: unknown backend (wayland or x11)\n", program,
                 fromEnvironment ? "TARNIVE_BACKEND=" : "--backend ", name);
    return nullptr;
}

// The demo to play, read whole before anything runs; false after its reason on standard error.
bool loadDemo(const command_line::Request& request, const PlatformBackend& backend) {
    if (request.playPath == nullptr) {
        return true;
    }
    demo_file::Demo demo;
    if (!demo_playback::load(request.playPath, program, backend, &demo)) {
        return false;
    }
    demo_playback::start(demo, request.timed);
    if (request.timed) {
        // Unpaced: Mesa's and NVIDIA's GL wait for no vertical blank, and the layer's own pacing
        // follows Mesa's switch.
        setenv("vblank_mode", "0", 1);
        setenv("__GL_SYNC_TO_VBLANK", "0", 1);
    }
    return true;
}

void startRecording(const char* path) {
    setOutputProgram(program);
    demo_writing::record(path);
    stop_signals::catchDuringRecording(demo_writing::finish);
    face::setSafePoint(stop_signals::endIfCaught);
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    command_line::Request request;
    if (!command_line::read(argc, argv, &status, &request)) {
        return status;
    }
    const PlatformBackend* chosen = chooseBackend(request);
    if (chosen == nullptr) {
        return 2;
    }
    const PlatformBackend& backend = *chosen;
    platform_backend::select(&backend);
    if (!loadDemo(request, backend)) {
        return 2;
    }
    if (request.recordPath != nullptr && !demo_writing::targetWritable(request.recordPath, program)) {
        return 1;
    }
    if (const char* reason = backend.open()) {
        // Without a display there is no window and no key to read, so Escape could never end it.
        std::fprintf(stderr, "%s: %s\n", program, reason);
        return 1;
    }
    if (request.recordPath != nullptr) {
        startRecording(request.recordPath);
    }
    int result = WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), 1);
    screen_saver_question::end();
    backend.close();
    const bool written = demo_writing::finish();
    // A stop signal noted after the run's last message check (while the display closed, or while
    // the demo was written) still ends the process as it says, not with the run's status.
    stop_signals::endIfCaught();
    if (!written || !demo_playback::printTimedemo(program)) {
        result = 1;
    }
    return result;
}
