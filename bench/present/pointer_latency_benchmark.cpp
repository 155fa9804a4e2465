// The pointer's latency on the real desktop, paced to the display: the time from an XTest move of
// the pointer to the first buffer swap whose frame shows it. Needs an X server in $DISPLAY
// (scripts/bench.sh starts an Xvfb of its own, 60 Hz).
//
// How a frame is known to show a move: the program draws its HUD title at pointerColumn and
// pointerRow, the pass's own reading of the pointer, and nothing after readPointer changes them
// before the swap. The face's swap observer, called once each SwapBuffers has shown its frame
// (through GLX or as plain pixels), flushes the frame to the server (Xvfb draws it when it reads
// the request) and notes the time with the pointer the frame was drawn with. The picture itself cannot tell: the cube spins one degree every frame. A mover
// process of its own moves the pointer on its own connection at random times, 70 to 130 ms
// apart (longer than any latency seen, so that each move is seen before the next; a move that is
// not is left out and counted), at least 30 pixels in each direction from the last, so that the
// mapped column and row change at every scale. A move's latency is the time from just before its
// XTest request to the first swap after it whose pointer differs from the one shown before it.
//
// Each scale runs in fresh processes (the program's state is process-wide), three rounds; the
// lines are "pointer latency p50 at scale S: MS", "pointer latency p95 at scale S: MS" and
// "paced frame interval p99 with pointer moves at scale S: MS" (the swaps during the moves), with
// the frames that came more than one and a half of the usual interval after the last.
#include <GL/glx.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/pointer.h"
#include "platform/common/face.h"
#include "platform/desktop_backends.h"
#include "platform/x11/x11_layer.h"

void frameSwapped(int swapsSoFar, void* user);
// Each SwapBuffers that showed its frame: its time and the pointer it was drawn with.

namespace {

const double warmUpSeconds = 1.5;  // the window, the pacing's trial and the scale's rebuild settle
const double movingSeconds = 8.0;
const double tailSeconds = 0.3;  // the last move is seen before the run ends
const int rounds = 3;
const int64_t nanosecondsPerSecond = 1000000000;

int64_t monotonicNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * nanosecondsPerSecond + now.tv_nsec;
}

// ---- The mover: its own process and connection ------------------------------------------------

struct Move {
    int64_t at;
    int x;
    int y;
};

int awayFrom(std::mt19937& random, int last, int centre) {
    std::uniform_int_distribution<int> offset(-120, 120);
    int next = last;
    while (std::abs(next - last) < 30) {
        next = centre + offset(random);
    }
    return next;
}

// Moves the pointer around the screen's centre until the time is up; each move's time and place
// go to the pipe.
void runMover(int output, int64_t startAt, unsigned seed) {
    Display* mover = XOpenDisplay(nullptr);
    if (mover == nullptr) {
        _exit(1);
    }
    const int screen = DefaultScreen(mover);
    const int centreX = DisplayWidth(mover, screen) / 2;
    const int centreY = DisplayHeight(mover, screen) / 2;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> gapMicroseconds(70000, 130000);
    const int64_t endAt = startAt + static_cast<int64_t>((warmUpSeconds + movingSeconds) * nanosecondsPerSecond);
    int x = centreX;
    int y = centreY;
    timespec wake = {static_cast<time_t>((startAt + static_cast<int64_t>(warmUpSeconds * nanosecondsPerSecond)) /
                                         nanosecondsPerSecond),
                     static_cast<long>((startAt + static_cast<int64_t>(warmUpSeconds * nanosecondsPerSecond)) %
                                       nanosecondsPerSecond)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
    while (monotonicNow() < endAt) {
        x = awayFrom(random, x, centreX);
        y = awayFrom(random, y, centreY);
        const Move move = {monotonicNow(), x, y};
        XTestFakeMotionEvent(mover, -1, x, y, CurrentTime);
        XSync(mover, False);
        if (write(output, &move, sizeof move) != static_cast<ssize_t>(sizeof move)) {
            break;
        }
        usleep(static_cast<useconds_t>(gapMicroseconds(random)));
    }
    XCloseDisplay(mover);
    _exit(0);
}

// ---- The program, seen at its swaps -----------------------------------------------------------

struct Swap {
    int64_t at;
    int32_t column;
    int32_t row;
};

Display* inputDisplay = nullptr;
int targetScale = 3;
long swaps = 0;
int64_t runStart = 0;
std::vector<Swap> swapRecords;

void holdScaleKey(int scale, bool down) {
    const KeyCode keycode = XKeysymToKeycode(inputDisplay, XK_F1 + static_cast<KeySym>(scale - 1));
    XTestFakeKeyEvent(inputDisplay, keycode, down ? True : False, CurrentTime);
    XSync(inputDisplay, False);
}

void steer() {
    if (targetScale != 3 && swaps == 1) {
        holdScaleKey(targetScale, true);
    } else if (targetScale != 3 && swaps == 3) {
        holdScaleKey(targetScale, false);
    }
    const double seconds = static_cast<double>(monotonicNow() - runStart) / nanosecondsPerSecond;
    if (seconds >= warmUpSeconds + movingSeconds + tailSeconds) {
        stopRequested = 1;
    }
}

// The value that the given share of them do not exceed (nearest rank); 0 when there are none.
double percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values[std::min(values.size(), std::max<size_t>(rank, 1)) - 1];
}

// Each move's latency in milliseconds; a move not yet shown when the next one came is left out.
std::vector<double> latencies(const std::vector<Move>& moves, int* leftOut) {
    std::vector<double> found;
    size_t next = 0;
    for (size_t index = 0; index < moves.size(); ++index) {
        const int64_t at = moves[index].at;
        while (next < swapRecords.size() && swapRecords[next].at <= at) {
            ++next;
        }
        if (next == 0) {
            ++*leftOut;
            continue;
        }
        const Swap& before = swapRecords[next - 1];
        size_t shown = next;
        while (shown < swapRecords.size() && swapRecords[shown].column == before.column &&
               swapRecords[shown].row == before.row) {
            ++shown;
        }
        const bool seen = shown < swapRecords.size();
        const bool beforeNextMove = index + 1 == moves.size() || (seen && swapRecords[shown].at <= moves[index + 1].at);
        if (seen && beforeNextMove) {
            found.push_back(static_cast<double>(swapRecords[shown].at - at) / 1e6);
        } else {
            ++*leftOut;
        }
    }
    return found;
}

// The swap intervals while the pointer moved, in milliseconds.
std::vector<double> swapIntervals(const std::vector<Move>& moves) {
    std::vector<double> intervals;
    if (moves.empty()) {
        return intervals;
    }
    for (size_t index = 1; index < swapRecords.size(); ++index) {
        if (swapRecords[index - 1].at >= moves.front().at && swapRecords[index].at <= moves.back().at) {
            intervals.push_back(static_cast<double>(swapRecords[index].at - swapRecords[index - 1].at) / 1e6);
        }
    }
    return intervals;
}

// Frames that came more than one and a half of the usual interval after the one before: a
// refresh missed.
int lateFrames(const std::vector<double>& intervals) {
    const double usual = percentile(intervals, 0.5);
    return static_cast<int>(std::count_if(intervals.begin(), intervals.end(),
                                          [&](double interval) { return interval > usual * 1.5; }));
}

// One run at a scale: prints "INTERVAL_P99 LEFT_OUT FRAMES LATE" and then one latency a line.
int measureInThisProcess(int scale, unsigned seed) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return 1;
    }
    runStart = monotonicNow();
    const pid_t mover = fork();
    if (mover == 0) {
        close(pipeEnds[0]);
        runMover(pipeEnds[1], runStart, seed);
    }
    close(pipeEnds[1]);
    platform_backend::select(&x11Backend);
    if (!x11::openDisplay() || (inputDisplay = XOpenDisplay(nullptr)) == nullptr) {
        std::fprintf(stderr, "pointer latency benchmark: cannot open the X display\n");
        return 1;
    }
    targetScale = scale;
    swapRecords.reserve(static_cast<size_t>((warmUpSeconds + movingSeconds + tailSeconds + 1.0) * 1000.0));
    XTestFakeMotionEvent(inputDisplay, -1, x11::primaryWidth() / 2, x11::primaryHeight() / 2, CurrentTime);
    XSync(inputDisplay, False);
    face::setSwapObserver(frameSwapped, nullptr);
    WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), 1);
    std::vector<Move> moves;
    Move move;
    while (read(pipeEnds[0], &move, sizeof move) == static_cast<ssize_t>(sizeof move)) {
        moves.push_back(move);
    }
    close(pipeEnds[0]);
    waitpid(mover, nullptr, 0);
    int leftOut = 0;
    const std::vector<double> found = latencies(moves, &leftOut);
    const std::vector<double> intervals = swapIntervals(moves);
    std::printf("%.3f %d %zu %d\n", percentile(intervals, 0.99), leftOut, intervals.size(), lateFrames(intervals));
    for (double latency : found) {
        std::printf("%.3f\n", latency);
    }
    return 0;
}

struct RunResult {
    std::vector<double> latencies;
    double intervalP99;
    int leftOut;
    int frames;
    int late;
};

RunResult measureInChild(const char* self, int scale, unsigned seed) {
    RunResult result = {{}, 0.0, 0, 0, 0};
    const std::string command =
        std::string(self) + " run " + std::to_string(scale) + " " + std::to_string(seed);
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) {
        return result;
    }
    if (std::fscanf(child, "%lf %d %d %d", &result.intervalP99, &result.leftOut, &result.frames, &result.late) == 4) {
        double latency = 0.0;
        while (std::fscanf(child, "%lf", &latency) == 1) {
            result.latencies.push_back(latency);
        }
    }
    pclose(child);
    return result;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace

void frameSwapped(int, void*) {
    XFlush(x11::display);
    ++swaps;
    if (swapRecords.size() < swapRecords.capacity()) {
        swapRecords.push_back(Swap{monotonicNow(), pointerColumn, pointerRow});
    }
    steer();
}

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "run") == 0) {
        return measureInThisProcess(std::atoi(argv[2]), static_cast<unsigned>(std::atoi(argv[3])));
    }
    const int scales[] = {1, 3, 5};
    for (int scale : scales) {
        std::vector<double> all;
        std::vector<double> intervals;
        int leftOut = 0;
        int frames = 0;
        int late = 0;
        for (int round = 0; round < rounds; ++round) {
            const RunResult result = measureInChild(argv[0], scale, static_cast<unsigned>(scale * 100 + round));
            all.insert(all.end(), result.latencies.begin(), result.latencies.end());
            intervals.push_back(result.intervalP99);
            leftOut += result.leftOut;
            frames += result.frames;
            late += result.late;
        }
        std::printf("scale %d: %zu moves timed, %d left out (not shown before the next move)\n", scale, all.size(),
                    leftOut);
        std::printf("scale %d: %d of %d frames late (a refresh missed)\n", scale, late, frames);
        std::printf("pointer latency p50 at scale %d: %.1f\n", scale, percentile(all, 0.5));
        std::printf("pointer latency p95 at scale %d: %.1f\n", scale, percentile(all, 0.95));
        std::printf("paced frame interval p99 with pointer moves at scale %d: %.1f\n", scale, median(intervals));
    }
    return 0;
}
