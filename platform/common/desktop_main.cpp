// The desktop program's entry: answer --help or --version, read a demo to play, choose the
// backend and reach its system, then run the system's WinMain, recording or playing a demo when
// asked; a stop signal during a recording still writes the demo first.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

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

// The backends this run may use, in the order they are tried: the one asked for (--backend
// before TARNIVE_BACKEND) alone; else Wayland where a compositor's socket is named or in its
// usual place, then X11. None after a usage error's line for a name that is none of them.
struct Candidates {
    const PlatformBackend* tried[2];
    int count;
    bool forced;
};

bool waylandSocketNamed() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name != nullptr && name[0] != '\0') {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && runtime[0] != '\0' && access((std::string(runtime) + "/wayland-0").c_str(), F_OK) == 0;
}

Candidates chooseCandidates(const command_line::Request& request) {
    const char* environment = std::getenv("TARNIVE_BACKEND");
    const bool fromEnvironment = request.backend == nullptr && environment != nullptr && environment[0] != '\0';
    const char* name = request.backend != nullptr ? request.backend : fromEnvironment ? environment : nullptr;
    if (name == nullptr) {
        return waylandSocketNamed() ? Candidates{{&waylandBackend, &x11Backend}, 2, false}
                                    : Candidates{{&x11Backend, nullptr}, 1, false};
    }
    if (const PlatformBackend* backend = backendNamed(name)) {
        return Candidates{{backend, nullptr}, 1, true};
    }
    std::fprintf(stderr, "%s: %s%s: unknown backend (wayland or x11)\n", program,
                 fromEnvironment ? "TARNIVE_BACKEND=" : "--backend ", name);
    return Candidates{{nullptr, nullptr}, 0, true};
}

// A reason's first clause says what failed; what follows "; " says what the demo needs.
std::string firstClause(const char* reason) {
    const char* end = std::strstr(reason, "; ");
    return end != nullptr ? std::string(reason, static_cast<size_t>(end - reason)) : std::string(reason);
}

// The first candidate whose system could be reached, now selected; null after one line that
// says why none could (a forced backend's own reason, else what each tried backend said).
const PlatformBackend* reachDisplay(const Candidates& candidates) {
    std::string why;
    for (int index = 0; index < candidates.count; ++index) {
        const PlatformBackend* backend = candidates.tried[index];
        platform_backend::select(backend);
        const char* reason = backend->open();
        if (reason == nullptr) {
            return backend;
        }
        if (candidates.forced) {
            // Without a display there is no window and no key to read, so Escape could never end it.
            std::fprintf(stderr, "%s: %s\n", program, reason);
            return nullptr;
        }
        why += (why.empty() ? "" : "; ") + std::string(backend->name) + ": " + firstClause(reason);
    }
    if (candidates.count == 1) {
        why = "wayland: no WAYLAND_DISPLAY and no wayland-0 in XDG_RUNTIME_DIR; " + why;
    }
    std::fprintf(stderr, "%s: no display for the demo's window (%s)\n", program, why.c_str());
    return nullptr;
}

// The demo to play, read whole before any display is tried, and playable by each backend that
// may run it; false after its reason on standard error.
bool loadDemo(const command_line::Request& request, const Candidates& candidates) {
    if (request.playPath == nullptr) {
        return true;
    }
    demo_file::Demo demo;
    if (!demo_playback::load(request.playPath, program, *candidates.tried[0], &demo)) {
        return false;
    }
    for (int index = 1; index < candidates.count; ++index) {
        if (!demo_playback::playableBy(demo, request.playPath, program, *candidates.tried[index])) {
            return false;
        }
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
    const Candidates candidates = chooseCandidates(request);
    if (candidates.count == 0) {
        return 2;
    }
    // Selected before the demo is read, so that the platform's functions have a backend to call.
    platform_backend::select(candidates.tried[0]);
    if (!loadDemo(request, candidates)) {
        return 2;
    }
    if (request.recordPath != nullptr && !demo_writing::targetWritable(request.recordPath, program)) {
        return 1;
    }
    const PlatformBackend* chosen = reachDisplay(candidates);
    if (chosen == nullptr) {
        return 1;
    }
    const PlatformBackend& backend = *chosen;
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
