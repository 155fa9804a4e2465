#include "platform/common/demo_playback.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/common/fault_injection.h"
#include "platform/common/window_rect.h"

namespace demo_playback {

namespace {

bool isPlaying = false;
bool timed = false;
demo_file::Demo played;
double startSeconds = -1.0;
double lastFrameSeconds = 0.0;
std::vector<double> frameMilliseconds;

double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The value below which the given share of the sorted times lies (nearest rank).
double percentile(const std::vector<double>& sorted, double share) {
    if (sorted.empty()) {
        return 0.0;
    }
    const size_t rank = static_cast<size_t>(share * static_cast<double>(sorted.size()) + 0.999999);
    return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

// The run that answers for the pass: past the last pass the last run's pointer stays.
const demo_file::PassRun* runFor(int pass) {
    if (played.runs.empty()) {
        return nullptr;
    }
    const demo_file::PassRun* run = demo_file::runOfPass(played, pass);
    return run != nullptr ? run : &played.runs.back();
}

}  // namespace

namespace {

// A demo read (read: its reason otherwise) that the backend can play; false after the line.
bool checked(bool read, const char* path, const char* program, const PlatformBackend& backend,
             const demo_file::Demo* demo, std::string why, std::string* reason) {
    if (read && demo_playback::playableBy(*demo, path, program, backend, &why)) {
        return true;
    }
    if (!read) {
        std::fprintf(stderr, "%s: cannot read demo %s: %s\n", program, path, why.c_str());
    }
    if (reason != nullptr) {
        *reason = why;
    }
    return false;
}

}  // namespace

bool load(const char* path, const char* program, const PlatformBackend& backend, demo_file::Demo* demo,
          std::string* reason) {
    std::string why;
    const bool read = demo_file::readFile(path, demo, &why);
    return checked(read, path, program, backend, demo, why, reason);
}

bool loadText(const char* text, size_t size, const char* name, const char* program, const PlatformBackend& backend,
              demo_file::Demo* demo, std::string* reason) {
    std::string why;
    const bool read = demo_file::read(text, size, demo, &why);
    return checked(read, name, program, backend, demo, why, reason);
}

bool playableBy(const demo_file::Demo& demo, const char* path, const char* program, const PlatformBackend& backend,
                std::string* reason) {
    const char* operation = unplayableFailure(demo, backend.glCounted);
    if (operation == nullptr) {
        return true;
    }
    const std::string why = std::string("the ") + backend.name + " backend cannot make " + operation +
                            " fail (tarnive-capture --play plays it)";
    std::fprintf(stderr, "%s: cannot play demo %s: %s\n", program, path, why.c_str());
    if (reason != nullptr) {
        *reason = why;
    }
    return false;
}

const char* unplayableFailure(const demo_file::Demo& demo, bool glCounted) {
    for (const demo_file::Failure& failure : demo.failures) {
        if (!glCounted && failure.operation == "gl") {
            return failure.operation.c_str();
        }
    }
    return nullptr;
}

void start(const demo_file::Demo& demo, bool timedPlayback) {
    played = demo;
    isPlaying = true;
    timed = timedPlayback;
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

bool timing() { return isPlaying && timed; }

int screenWidth() { return played.screenWidth; }
int screenHeight() { return played.screenHeight; }

POINT pointer(int pass) {
    const demo_file::PassRun* run = runFor(pass);
    if (run == nullptr || !run->pointerKnown) {
        return POINT{played.screenWidth / 2, played.screenHeight / 2};
    }
    return POINT{run->pointerX, run->pointerY};
}

bool keyDown(int pass, int virtualKey) {
    if (pass > played.passes) {
        return virtualKey == VK_ESCAPE;  // after the recorded run: it ends
    }
    const demo_file::PassRun* run = runFor(pass);
    if (run == nullptr) {
        return false;
    }
    return std::find(run->keysDown.begin(), run->keysDown.end(), virtualKey) != run->keysDown.end();
}

bool placedRect(int pass, RECT* rect) {
    const demo_file::PassRun* run = runFor(pass);
    if (run == nullptr || !run->placed) {
        return false;
    }
    *rect = window_rect::at(run->windowLeft, run->windowTop, run->windowWidth, run->windowHeight);
    return true;
}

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

bool printTimedemo(const char* program) {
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
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", program, std::strerror(errno != 0 ? errno : EIO));
    return false;
}

void reset() {
    isPlaying = false;
    timed = false;
    played = demo_file::Demo{};
    startSeconds = -1.0;
    lastFrameSeconds = 0.0;
    frameMilliseconds.clear();
}

}  // namespace demo_playback
