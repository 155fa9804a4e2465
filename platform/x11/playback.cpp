// A demo played on the real desktop: its answers by pass, the failures it scripts, and for
// --timedemo the time of every frame shown.
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/common/fault_injection.h"
#include "platform/x11/demo.h"

namespace x11 {

namespace {

bool isPlaying = false;
bool timed = false;
demo_file::Demo played;
double startSeconds = -1.0;
double lastFrameSeconds = 0.0;
std::vector<double> frameMilliseconds;

double nowSeconds() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The value below which the given share of the sorted times lies (nearest rank).
double percentile(const std::vector<double>& sorted, double share) {
    if (sorted.empty()) {
        return 0.0;
    }
    const size_t rank = static_cast<size_t>(share * static_cast<double>(sorted.size()) + 0.999999);
    return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

// The operations whose failure the X layer makes happen as the simulated desktop does. Those whose
// failure the simulated desktop does not act on are taken too, and change nothing here either.
bool playable(const std::string& operation) {
    for (const char* name : {"GetCursorPos", "SwapBuffers", "GetAsyncKeyState", "GetWindowRect", "GetSystemMetrics",
                             "RegisterClassA", "UnregisterClassA", "CreateWindowExA", "DestroyWindow", "GetDC",
                             "ReleaseDC", "ChoosePixelFormat", "SetPixelFormat", "wglCreateContext", "wglMakeCurrent",
                             "wglDeleteContext"}) {
        if (operation == name) {
            return true;
        }
    }
    return false;
}

}  // namespace

void startPlayback(const demo_file::Demo& demo, bool timedPlayback) {
    played = demo;
    isPlaying = true;
    timed = timedPlayback;
    // The demo's failures happen through the shared counting, as on the simulated desktop; every
    // one is playable by now (unplayableFailure).
    for (const demo_file::Failure& failure : demo.failures) {
        fault_injection::failCall(failure.operation.c_str(), failure.nthCall);
    }
    // One time a shown frame, at most one a pass: room for them now, so that timing a frame does
    // not allocate. A demo may name up to two thousand million passes, so the room made ahead is
    // bounded (a million frames, 8 MB); a longer run grows the list as it goes.
    if (timed) {
        frameMilliseconds.reserve(static_cast<size_t>(std::min(demo.passes, 1 << 20)) + 1);
    }
}

bool playing() { return isPlaying; }

const demo_file::PassRun* playedRun(int pass) {
    if (played.runs.empty()) {
        return nullptr;
    }
    // Past the last pass the pointer stays where the recording left it.
    const demo_file::PassRun* run = demo_file::runOfPass(played, pass);
    return run != nullptr ? run : &played.runs.back();
}

int playedScreenWidth() { return played.screenWidth; }
int playedScreenHeight() { return played.screenHeight; }

void noteShownFrame() {
    if (!timed) {
        return;
    }
    const double now = nowSeconds();
    if (startSeconds < 0.0) {
        // The clock starts with the first frame's pass; what the window's making took before it
        // is no frame's time.
        startSeconds = now;
        lastFrameSeconds = now;
    }
    frameMilliseconds.push_back((now - lastFrameSeconds) * 1000.0);
    lastFrameSeconds = now;
}

bool printTimedemo() {
    if (!timed) {
        return true;
    }
    // The first frame has no frame before it: its time is left out.
    std::vector<double> sorted(frameMilliseconds.begin() + (frameMilliseconds.empty() ? 0 : 1), frameMilliseconds.end());
    std::sort(sorted.begin(), sorted.end());
    const double seconds = startSeconds < 0.0 ? 0.0 : lastFrameSeconds - startSeconds;
    const size_t frames = frameMilliseconds.size();
    const double rate = seconds > 0.0 ? static_cast<double>(sorted.size()) / seconds : 0.0;
    errno = 0;
    std::printf("timedemo: %zu frames in %.3f s: %.1f fps (frame ms p50 %.3f, p99 %.3f, max %.3f)\n", frames, seconds,
                rate, percentile(sorted, 0.50), percentile(sorted, 0.99), sorted.empty() ? 0.0 : sorted.back());
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) {
        return true;
    }
    std::fprintf(stderr, "tarnive: cannot write standard output: %s\n", std::strerror(errno != 0 ? errno : EIO));
    return false;
}

const char* unplayableFailure(const demo_file::Demo& demo) {
    for (const demo_file::Failure& failure : demo.failures) {
        if (!playable(failure.operation)) {
            return failure.operation.c_str();
        }
    }
    return nullptr;
}

}  // namespace x11
