// The real pass and an F-key rebuild on the real desktop, each against its bare floor measured in
// the same run: frames per second of the program's whole loop body (input polling, message pump,
// drawing, presentation) against a loop of glClear + glPixelZoom + glDrawPixels + swap in the
// same kind of window, and the time of one rebuild against a bare destroy-and-create of window
// and context. Needs an X server in $DISPLAY (scripts/bench.sh starts an Xvfb of its own).
//
// Every measurement runs in a fresh process (the program's state is process-wide), five rounds
// interleaved, and the median of each is kept; a ratio is the median of the rounds' own ratios,
// each of two runs made one straight after the other, so that a load on the machine that comes and
// goes weighs on both sides alike. The program is reached through the swaps its loop makes: the
// face's swap observer sees every SwapBuffers, counts passes, holds keys through XTest and ends
// the run by setting stopRequested, as the exit test would. The program's GL names are the
// desktop program's own (face_gl_calls.cpp, over the backend's table), so it presents as tarnive
// does: as plain pixels where GL is Mesa's software rasterizer. The bare loops are GL's always
// (TARNIVE_PRESENT=gl).
//
// Both loops also time, per frame, what lies between two swaps (the bare loop's glClear and
// glDrawPixels; the program's whole pass) and the swap itself (the wait for the rasterizer and
// the transfer to the X server; the link wraps glXSwapBuffers), which shows where a difference
// between them lies. A pass presented as pixels makes no GLX swap: all of it counts as between.
//
// Those figures are of the loops unpaced. Then the same two loops paced to the display's refresh
// as SwapBuffers paces them (on Xvfb, 60 Hz): the process's own CPU time over five seconds in
// cores (all its threads, Mesa's among them), the X server's over the same seconds (the Xvfb
// whose pid TARNIVE_BENCH_SERVER_PID names), the 99th percentile of the time from one swap to
// the next, and the program's cost against the bare loop's, three rounds interleaved; the
// program also with each presenter asked for (TARNIVE_PRESENT=gl, =pixels). Last, the frames a
// second the program shows at scale 5 on a 144 Hz monitor: Xvfb's own mode has no dot clock (the
// layer counts it as 60 Hz), so the benchmark gives the screen a 144 Hz mode through RandR for
// those runs and the original one back afterwards.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "platform/common/face.h"
#include "platform/desktop_backends.h"
#include "platform/window.h"
#include "platform/x11/swap_pacing.h"
#include "platform/x11/x11_layer.h"

extern "C" void __real_glXSwapBuffers(Display* display, GLXDrawable drawable);

namespace {

using Clock = std::chrono::steady_clock;

const int warmUpSwaps = 200;
const double measuredSeconds = 1.0;
const int measuredRebuilds = 40;
// Paced, a second of warm-up (the F-key rebuild to the scale included), then five measured.
const int pacedWarmUpSwaps = 60;
const double pacedSeconds = 5.0;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// ---- Input through XTest, on a connection of its own --------------------------------------------

Display* inputDisplay = nullptr;

void holdScaleKey(int scale, bool down) {
    const KeyCode keycode = XKeysymToKeycode(inputDisplay, XK_F1 + static_cast<KeySym>(scale - 1));
    XTestFakeKeyEvent(inputDisplay, keycode, down ? True : False, CurrentTime);
    XSync(inputDisplay, False);
}

// ---- The real program, steered from its swaps -----------------------------------------------------

enum class Mode { realPass, realRebuild, pacedPass, passThrough };
Mode mode = Mode::passThrough;
int targetScale = 3;
long swaps = 0;
long measureFrom = 0;
Clock::time_point measureStart;
double result = 0.0;

// ---- Time between swaps and in them, over the measured frames ------------------------------------

bool timingFrames = false;
long timedFrames = 0;
double betweenSeconds = 0.0;
double inSwapSeconds = 0.0;
Clock::time_point lastSwapReturn;
Clock::time_point lastFrameShown;
// The frame being shown went through glXSwapBuffers (GL presented it), timed there.
bool swappedByGlx = false;

// Paced: the time from each swap's return to the next one's, and the process's CPU time. Only the
// paced measurements keep the intervals, in room made before they start (enough for a 1000 Hz
// display), so that a timed swap does not allocate.
bool keepingIntervals = false;
const size_t intervalRoom = static_cast<size_t>(pacedSeconds * 1000.0);
std::vector<double> swapIntervals;
double cpuSecondsAtStart = 0.0;
double serverSecondsAtStart = 0.0;
double serverCores = 0.0;

double processCpuSeconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// User and system time of the X server so far, in seconds (/proc/PID/stat, fields 14 and 15);
// 0 where TARNIVE_BENCH_SERVER_PID names no process.
double serverCpuSeconds() {
    const char* pid = std::getenv("TARNIVE_BENCH_SERVER_PID");
    if (pid == nullptr || *pid == '\0') {
        return 0.0;
    }
    std::ifstream file(std::string("/proc/") + pid + "/stat");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');
    if (end == std::string::npos) {
        return 0.0;
    }
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    double ticks = 0.0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index >= 14) {
            ticks += std::stod(field);
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A GLX swap: the time before it since the last frame and the time in it. The bare unpaced loop
// calls it itself (direct); the others reach it through SwapBuffers, whose end counts the frame.
void timedSwap(Display* display, GLXDrawable drawable, bool direct) {
    const Clock::time_point called = Clock::now();
    __real_glXSwapBuffers(display, drawable);
    const Clock::time_point returned = Clock::now();
    if (timingFrames) {
        betweenSeconds += std::chrono::duration<double>(called - lastSwapReturn).count();
        inSwapSeconds += std::chrono::duration<double>(returned - called).count();
        if (direct) {
            ++timedFrames;
        }
    }
    lastSwapReturn = returned;
    swappedByGlx = !direct;
}

// The end of a SwapBuffers: the interval since the last one, and the frame counted; a frame that
// was put as pixels spent all its time between swaps.
void noteFrameShown() {
    const Clock::time_point returned = Clock::now();
    if (timingFrames) {
        if (!swappedByGlx) {
            betweenSeconds += std::chrono::duration<double>(returned - lastSwapReturn).count();
        }
        if (keepingIntervals) {
            swapIntervals.push_back(std::chrono::duration<double>(returned - lastFrameShown).count());
        }
        ++timedFrames;
    }
    if (!swappedByGlx) {
        lastSwapReturn = returned;
    }
    lastFrameShown = returned;
    swappedByGlx = false;
}

// Timing starts at the return of the swap before the first timed frame.
void startTimingFrames() { timingFrames = true; }

double microsecondsPerFrame(double seconds) { return timedFrames > 0 ? seconds * 1e6 / timedFrames : 0.0; }

// Brings the window to the target scale with its F key, held over the first two passes.
void reachTargetScale() {
    if (targetScale != 3 && swaps == 1) {
        holdScaleKey(targetScale, true);
    } else if (targetScale != 3 && swaps == 3) {
        holdScaleKey(targetScale, false);
    }
}

void steerRealPass() {
    reachTargetScale();
    if (swaps == warmUpSwaps) {
        measureStart = Clock::now();
        measureFrom = swaps;
        startTimingFrames();
    } else if (swaps > warmUpSwaps && secondsSince(measureStart) >= measuredSeconds) {
        result = static_cast<double>(swaps - measureFrom) / secondsSince(measureStart);
        timingFrames = false;
        stopRequested = 1;
    }
}

// F held from the warm-up on: every pass rebuilds once and presents into the window the previous
// pass made. The first passes with the key down are left out of the timing.
void steerRealRebuild() {
    reachTargetScale();
    const long pressAt = warmUpSwaps;
    const long timeFrom = pressAt + 3;
    if (swaps == pressAt) {
        holdScaleKey(targetScale, true);
    } else if (swaps == timeFrom) {
        measureStart = Clock::now();
    } else if (swaps == timeFrom + measuredRebuilds) {
        result = secondsSince(measureStart) * 1000.0 / measuredRebuilds;
        holdScaleKey(targetScale, false);
    } else if (swaps == timeFrom + measuredRebuilds + 5) {
        stopRequested = 1;
    }
}

// Paced: the warm-up, then five seconds of the process's CPU time and of swap intervals.
void startPacedMeasurement() {
    measureStart = Clock::now();
    measureFrom = swaps;
    cpuSecondsAtStart = processCpuSeconds();
    serverSecondsAtStart = serverCpuSeconds();
    swapIntervals.clear();
    swapIntervals.reserve(intervalRoom);
    keepingIntervals = true;
    startTimingFrames();
}

bool pacedMeasurementDone() {
    if (secondsSince(measureStart) < pacedSeconds) {
        return false;
    }
    const double seconds = secondsSince(measureStart);
    result = (processCpuSeconds() - cpuSecondsAtStart) / seconds;
    serverCores = (serverCpuSeconds() - serverSecondsAtStart) / seconds;
    timingFrames = false;
    return true;
}

void steerPacedPass() {
    reachTargetScale();
    if (swaps == pacedWarmUpSwaps) {
        startPacedMeasurement();
    } else if (swaps > pacedWarmUpSwaps && pacedMeasurementDone()) {
        stopRequested = 1;
    }
}

double runReal(Mode realMode) {
    mode = realMode;
    // The pointer stands still over the window, so the pass reads it without a round trip.
    XTestFakeMotionEvent(inputDisplay, -1, x11::primaryWidth() / 2, x11::primaryHeight() / 2, CurrentTime);
    XSync(inputDisplay, False);
    WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), 1);
    return result;
}

// ---- The bare floors --------------------------------------------------------------------------------

unsigned char bareFrame[320 * 240 * 3];
long bareFrames = 0;

// Every frame differs from the one before, as the program's do: Mesa keeps the texture of the
// last glDrawPixels image and skips the upload when the same pixels come again, which would
// make a still frame a floor no real pass can reach.
void drawBareFrame(int scale, GLXDrawable drawable) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPixelZoom(static_cast<GLfloat>(scale), static_cast<GLfloat>(scale));
    ++bareFrame[(bareFrames++ * 3) % sizeof bareFrame];
    glDrawPixels(320, 240, GL_RGB, GL_UNSIGNED_BYTE, bareFrame);
    timedSwap(x11::display, drawable, true);
}

// The program's own window and context, opened as the program opens them, then a bare loop.
double runBarePresent(int scale) {
    for (size_t index = 0; index < sizeof bareFrame; ++index) {
        bareFrame[index] = static_cast<unsigned char>(index * 7);
    }
    screenWidth = GetSystemMetrics(SM_CXSCREEN);
    screenHeight = GetSystemMetrics(SM_CYSCREEN);
    openScaledWindow(scale);
    const GLXDrawable drawable = x11::findWindow(windowHandle)->xWindow;
    for (int frame = 0; frame < warmUpSwaps; ++frame) {
        drawBareFrame(scale, drawable);
    }
    long frames = 0;
    const Clock::time_point start = Clock::now();
    startTimingFrames();
    while (secondsSince(start) < measuredSeconds) {
        drawBareFrame(scale, drawable);
        ++frames;
    }
    timingFrames = false;
    const double framesPerSecond = static_cast<double>(frames) / secondsSince(start);
    closeGlWindow();
    return framesPerSecond;
}

// The same frame, swapped as SwapBuffers swaps: at the refresh deadline (the swap reaches
// timedSwap through the link's wrapper, its end noteFrameShown through the swap observer).
void drawPacedBareFrame(int scale) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPixelZoom(static_cast<GLfloat>(scale), static_cast<GLfloat>(scale));
    ++bareFrame[(bareFrames++ * 3) % sizeof bareFrame];
    glDrawPixels(320, 240, GL_RGB, GL_UNSIGNED_BYTE, bareFrame);
    SwapBuffers(deviceContext);
}

// The bare loop in the program's window, paced as SwapBuffers paces.
double runPacedBare(int scale) {
    for (size_t index = 0; index < sizeof bareFrame; ++index) {
        bareFrame[index] = static_cast<unsigned char>(index * 7);
    }
    screenWidth = GetSystemMetrics(SM_CXSCREEN);
    screenHeight = GetSystemMetrics(SM_CYSCREEN);
    openScaledWindow(scale);
    for (long frame = 0;; ++frame) {
        if (frame == pacedWarmUpSwaps) {
            startPacedMeasurement();
        } else if (frame > pacedWarmUpSwaps && pacedMeasurementDone()) {
            break;
        }
        drawPacedBareFrame(scale);
    }
    closeGlWindow();
    return result;
}

GLXFBConfig bareConfig(XVisualInfo** visual) {
    const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER,
                              True, GLX_DEPTH_SIZE, 16, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(x11::display, DefaultScreen(x11::display), attributes, &count);
    GLXFBConfig chosen = nullptr;
    for (int index = 0; index < count && chosen == nullptr; ++index) {
        *visual = glXGetVisualFromFBConfig(x11::display, configs[index]);
        if (*visual != nullptr && (*visual)->depth == 24) {
            chosen = configs[index];
        } else if (*visual != nullptr) {
            XFree(*visual);
        }
    }
    XFree(configs);
    return chosen;
}

struct BareWindow {
    Window window = 0;
    Colormap colormap = 0;
    GLXContext context = nullptr;
};

void destroyBare(BareWindow& bare) {
    if (bare.context != nullptr) {
        glXMakeContextCurrent(x11::display, None, None, nullptr);
        glXDestroyContext(x11::display, bare.context);
        XDestroyWindow(x11::display, bare.window);
        XFreeColormap(x11::display, bare.colormap);
    }
}

BareWindow createBare(GLXFBConfig config, const XVisualInfo* visual, int scale) {
    BareWindow bare;
    const int width = 320 * scale;
    const int height = 240 * scale;
    bare.colormap = XCreateColormap(x11::display, x11::rootWindow, visual->visual, AllocNone);
    XSetWindowAttributes attributes;
    attributes.colormap = bare.colormap;
    attributes.border_pixel = 0;
    attributes.event_mask = StructureNotifyMask;
    bare.window = XCreateWindow(x11::display, x11::rootWindow, x11::primaryWidth() / 2 - width / 2,
                                x11::primaryHeight() / 2 - height / 2, width, height, 0, visual->depth, InputOutput,
                                visual->visual, CWColormap | CWBorderPixel | CWEventMask, &attributes);
    XMapWindow(x11::display, bare.window);
    XEvent event;
    do {
        XWindowEvent(x11::display, bare.window, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
    bare.context = glXCreateNewContext(x11::display, config, GLX_RGBA_TYPE, nullptr, True);
    glXMakeContextCurrent(x11::display, bare.window, bare.window, bare.context);
    glViewport(0, 0, width, height);
    return bare;
}

// Destroy and create window and context, then the new context's first frame, as a rebuild does.
double runBareRebuild(int scale) {
    XVisualInfo* visual = nullptr;
    const GLXFBConfig config = bareConfig(&visual);
    if (config == nullptr) {
        return 0.0;
    }
    BareWindow bare;
    Clock::time_point start;
    for (int rebuild = 0; rebuild < measuredRebuilds + 5; ++rebuild) {
        if (rebuild == 5) {
            start = Clock::now();
        }
        destroyBare(bare);
        bare = createBare(config, visual, scale);
        drawBareFrame(scale, bare.window);
    }
    const double milliseconds = secondsSince(start) * 1000.0 / measuredRebuilds;
    destroyBare(bare);
    XFree(visual);
    return milliseconds;
}

// ---- One measurement per process; the parent runs them and prints the ratios -------------------

// The program's frames after every SwapBuffers, whichever presenter showed them.
void frameShown(int, void*) {
    noteFrameShown();
    ++swaps;
    if (mode == Mode::realPass) {
        steerRealPass();
    } else if (mode == Mode::realRebuild) {
        steerRealRebuild();
    } else if (mode == Mode::pacedPass) {
        steerPacedPass();
    }
}

// presenter: "default" leaves the choice to the layer, "gl" or "pixels" asks for one. The bare
// loops are GL's.
double measureInThisProcess(const std::string& what, int scale, const std::string& presenter) {
    const bool bare = what.find("bare") != std::string::npos;
    if (bare || presenter != "default") {
        setenv("TARNIVE_PRESENT", bare ? "gl" : presenter.c_str(), 1);
    } else {
        unsetenv("TARNIVE_PRESENT");
    }
    platform_backend::select(&x11Backend);
    face::setSwapObserver(frameShown, nullptr);
    if (!x11::openDisplay() || (inputDisplay = XOpenDisplay(nullptr)) == nullptr) {
        std::fprintf(stderr, "present benchmark: cannot open the X display\n");
        std::exit(1);
    }
    targetScale = scale;
    if (what == "paced-pass") {
        mode = Mode::pacedPass;
        XTestFakeMotionEvent(inputDisplay, -1, x11::primaryWidth() / 2, x11::primaryHeight() / 2, CurrentTime);
        XSync(inputDisplay, False);
        WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), 1);
        return result;
    }
    if (what == "paced-bare") {
        return runPacedBare(scale);
    }
    // These figures are of the loop as fast as it goes: no wait for the display's refresh.
    x11::turnOffSwapPacing();
    if (what == "pass") {
        return runReal(Mode::realPass);
    }
    if (what == "rebuild") {
        return runReal(Mode::realRebuild);
    }
    return what == "bare-pass" ? runBarePresent(scale) : runBareRebuild(scale);
}

// What one child measured: its figure (frames a second, or milliseconds a rebuild), and for the
// present loops the microseconds a frame between swaps and in the swap; paced, the cores, the
// interval's 99th percentile, frames a second and the server's cores.
struct Measurement {
    double figure;
    double between;
    double inSwap;
    double server;
};

Measurement measureInChild(const char* self, const std::string& what, int scale,
                           const std::string& presenter = "default") {
    int pipeEnds[2];
    Measurement measured = {0.0, 0.0, 0.0, 0.0};
    if (pipe(pipeEnds) != 0) {
        return measured;
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        execl(self, self, what.c_str(), std::to_string(scale).c_str(), presenter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    char text[128] = {};
    const ssize_t length = read(pipeEnds[0], text, sizeof text - 1);
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    if (length > 0 && std::sscanf(text, "%lf %lf %lf %lf", &measured.figure, &measured.between, &measured.inSwap,
                                  &measured.server) < 1) {
        measured.figure = 0.0;
    }
    return measured;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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

std::vector<double> figures(const std::vector<Measurement>& samples, double Measurement::*field) {
    std::vector<double> values;
    for (const Measurement& sample : samples) {
        values.push_back(sample.*field);
    }
    return values;
}

// The median of the rounds' ratios; a round whose floor measured nothing counts as 0.
double medianRatio(const std::vector<Measurement>& program, const std::vector<Measurement>& floor) {
    std::vector<double> ratios;
    for (size_t round = 0; round < program.size(); ++round) {
        ratios.push_back(floor[round].figure > 0.0 ? program[round].figure / floor[round].figure : 0.0);
    }
    return median(ratios);
}

// The paced loops, three rounds interleaved as above: the program with the layer's choice of
// presenter against the bare loop, then the program with each presenter asked for.
void reportPaced(const char* self, const int (&scales)[3]) {
    const char* kinds[] = {"paced-pass", "paced-bare"};
    const char* presenters[] = {"gl", "pixels"};
    const int rounds = 3;
    std::vector<Measurement> samples[3][2];
    std::vector<Measurement> asked[3][2];
    for (int round = 0; round < rounds; ++round) {
        for (int scale = 0; scale < 3; ++scale) {
            const int first = round % 2;
            samples[scale][first].push_back(measureInChild(self, kinds[first], scales[scale]));
            samples[scale][1 - first].push_back(measureInChild(self, kinds[1 - first], scales[scale]));
            asked[scale][first].push_back(measureInChild(self, "paced-pass", scales[scale], presenters[first]));
            asked[scale][1 - first].push_back(
                measureInChild(self, "paced-pass", scales[scale], presenters[1 - first]));
        }
    }
    for (int scale = 0; scale < 3; ++scale) {
        const std::vector<Measurement>& pass = samples[scale][0];
        const std::vector<Measurement>& bare = samples[scale][1];
        std::printf("scale %d: paced real pass %.1f frames/s, bare loop %.1f frames/s; bare loop %.3f cores, "
                    "interval p99 %.1f ms\n",
                    scales[scale], median(figures(pass, &Measurement::inSwap)),
                    median(figures(bare, &Measurement::inSwap)), median(figures(bare, &Measurement::figure)),
                    median(figures(bare, &Measurement::between)));
        std::printf("paced cores at scale %d: %.3f\n", scales[scale], median(figures(pass, &Measurement::figure)));
        std::printf("paced server cores at scale %d: %.3f\n", scales[scale],
                    median(figures(pass, &Measurement::server)));
        for (int presenter = 0; presenter < 2; ++presenter) {
            const std::vector<Measurement>& each = asked[scale][presenter];
            std::printf("paced cores at scale %d (%s): %.3f\n", scales[scale], presenters[presenter],
                        median(figures(each, &Measurement::figure)));
            std::printf("paced server cores at scale %d (%s): %.3f\n", scales[scale], presenters[presenter],
                        median(figures(each, &Measurement::server)));
        }
        std::printf("paced frame interval p99 at scale %d: %.1f\n", scales[scale],
                    median(figures(pass, &Measurement::between)));
        std::printf("paced-vs-bare cost ratio at scale %d: %.2f\n", scales[scale], medianRatio(pass, bare));
    }
}

// ---- A 144 Hz monitor through RandR -----------------------------------------------------------

// A 1920x1080 mode whose dot clock makes exactly 144 refreshes a second.
XRRModeInfo mode144() {
    static char name[] = "1920x1080_144";
    XRRModeInfo mode = {};
    mode.width = 1920;
    mode.height = 1080;
    mode.hSyncStart = 2088;
    mode.hSyncEnd = 2296;
    mode.hTotal = 2672;
    mode.vSyncStart = 1083;
    mode.vSyncEnd = 1088;
    mode.vTotal = 1177;
    mode.dotClock = 144ul * mode.hTotal * mode.vTotal;
    mode.modeFlags = RR_HSyncNegative | RR_VSyncPositive;
    mode.name = name;
    mode.nameLength = sizeof name - 1;
    return mode;
}

struct RateChange {
    Display* display = nullptr;
    RRCrtc crtc = None;
    RROutput output = None;
    RRMode original = None;
    RRMode added = None;
    int x = 0;
    int y = 0;
    Rotation rotation = RR_Rotate_0;
};

// The first lit CRTC shows the 144 Hz mode; false where the server would not take it.
bool showAt144Hz(RateChange& change) {
    change.display = XOpenDisplay(nullptr);
    if (change.display == nullptr) {
        return false;
    }
    const Window root = DefaultRootWindow(change.display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(change.display, root);
    for (int index = 0; resources != nullptr && index < resources->ncrtc && change.crtc == None; ++index) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(change.display, resources, resources->crtcs[index]);
        if (crtc != nullptr && crtc->mode != None && crtc->noutput > 0) {
            change.crtc = resources->crtcs[index];
            change.output = crtc->outputs[0];
            change.original = crtc->mode;
            change.x = crtc->x;
            change.y = crtc->y;
            change.rotation = crtc->rotation;
        }
        if (crtc != nullptr) {
            XRRFreeCrtcInfo(crtc);
        }
    }
    bool shown = false;
    if (change.crtc != None) {
        XRRModeInfo wanted = mode144();
        change.added = XRRCreateMode(change.display, root, &wanted);
        XRRAddOutputMode(change.display, change.output, change.added);
        shown = XRRSetCrtcConfig(change.display, resources, change.crtc, CurrentTime, change.x, change.y,
                                 change.added, change.rotation, &change.output, 1) == RRSetConfigSuccess;
        XSync(change.display, False);
    }
    if (resources != nullptr) {
        XRRFreeScreenResources(resources);
    }
    return shown;
}

void restoreRate(RateChange& change) {
    if (change.display == nullptr) {
        return;
    }
    if (change.added != None) {
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(change.display, DefaultRootWindow(change.display));
        if (resources != nullptr) {
            XRRSetCrtcConfig(change.display, resources, change.crtc, CurrentTime, change.x, change.y, change.original,
                             change.rotation, &change.output, 1);
            XRRFreeScreenResources(resources);
        }
        XRRDeleteOutputMode(change.display, change.output, change.added);
        XRRDestroyMode(change.display, change.added);
    }
    XCloseDisplay(change.display);
    change = RateChange{};
}

// The frames a second the program shows at scale 5, paced to a 144 Hz monitor, with the layer's
// choice of presenter and with each one asked for.
void report144Hz(const char* self) {
    RateChange change;
    const char* presenters[] = {"default", "gl", "pixels"};
    if (!showAt144Hz(change)) {
        restoreRate(change);
        for (const char* presenter : presenters) {
            std::printf("paced frames a second at 144 Hz at scale 5%s: not measured\n",
                        std::strcmp(presenter, "default") == 0 ? "" : (std::string(" (") + presenter + ")").c_str());
        }
        return;
    }
    std::vector<Measurement> samples[3];
    for (int round = 0; round < 3; ++round) {
        for (int presenter = 0; presenter < 3; ++presenter) {
            samples[presenter].push_back(measureInChild(self, "paced-pass", 5, presenters[presenter]));
        }
    }
    restoreRate(change);
    for (int presenter = 0; presenter < 3; ++presenter) {
        const std::string suffix = presenter == 0 ? "" : std::string(" (") + presenters[presenter] + ")";
        std::printf("paced frames a second at 144 Hz at scale 5%s: %.1f\n", suffix.c_str(),
                    median(figures(samples[presenter], &Measurement::inSwap)));
        std::printf("paced cores at 144 Hz at scale 5%s: %.3f\n", suffix.c_str(),
                    median(figures(samples[presenter], &Measurement::figure)));
    }
}

}  // namespace

extern "C" void __wrap_glXSwapBuffers(Display* display, GLXDrawable drawable) { timedSwap(display, drawable, false); }

int main(int argc, char** argv) {
    if (argc == 4 && std::strncmp(argv[1], "paced-", 6) == 0) {
        // Cores, the 99th percentile of the swap intervals in milliseconds, frames a second, and
        // the server's cores.
        const double cores = measureInThisProcess(argv[1], std::atoi(argv[2]), argv[3]);
        std::printf("%.6f %.3f %.3f %.6f\n", cores, percentile(swapIntervals, 0.99) * 1000.0,
                    static_cast<double>(swapIntervals.size()) / pacedSeconds, serverCores);
        return 0;
    }
    if (argc == 4) {
        const double figure = measureInThisProcess(argv[1], std::atoi(argv[2]), argv[3]);
        std::printf("%.6f %.3f %.3f\n", figure, microsecondsPerFrame(betweenSeconds), microsecondsPerFrame(inSwapSeconds));
        return 0;
    }
    const int scales[] = {1, 3, 5};
    if (argc == 2 && std::strcmp(argv[1], "paced") == 0) {
        // Only the paced figures.
        reportPaced(argv[0], scales);
        report144Hz(argv[0]);
        return 0;
    }
    const char* kinds[] = {"pass", "bare-pass", "rebuild", "bare-rebuild"};
    const int rounds = 5;
    std::vector<Measurement> samples[3][4];
    for (int round = 0; round < rounds; ++round) {
        for (int scale = 0; scale < 3; ++scale) {
            // Each pair in turn one way round and the other, so that neither side always comes first.
            for (int pair = 0; pair < 4; pair += 2) {
                const int first = pair + round % 2;
                const int second = pair + 1 - round % 2;
                samples[scale][first].push_back(measureInChild(argv[0], kinds[first], scales[scale]));
                samples[scale][second].push_back(measureInChild(argv[0], kinds[second], scales[scale]));
            }
        }
    }
    for (int scale = 0; scale < 3; ++scale) {
        const std::vector<Measurement>& pass = samples[scale][0];
        const std::vector<Measurement>& bare = samples[scale][1];
        std::printf("scale %d: real pass %.0f frames/s, bare loop %.0f frames/s\n", scales[scale],
                    median(figures(pass, &Measurement::figure)), median(figures(bare, &Measurement::figure)));
        std::printf("scale %d: between swaps %.0f us a frame (bare loop %.0f us), in the swap %.0f us (bare loop %.0f us)\n",
                    scales[scale], median(figures(pass, &Measurement::between)),
                    median(figures(bare, &Measurement::between)), median(figures(pass, &Measurement::inSwap)),
                    median(figures(bare, &Measurement::inSwap)));
        std::printf("present-vs-bare ratio at scale %d: %.2f\n", scales[scale], medianRatio(pass, bare));
    }
    for (int scale = 0; scale < 3; ++scale) {
        const std::vector<Measurement>& rebuild = samples[scale][2];
        const std::vector<Measurement>& bare = samples[scale][3];
        std::printf("scale %d: F-key rebuild %.2f ms, bare destroy-and-create %.2f ms\n", scales[scale],
                    median(figures(rebuild, &Measurement::figure)), median(figures(bare, &Measurement::figure)));
        std::printf("rebuild-vs-bare ratio at scale %d: %.2f\n", scales[scale], medianRatio(rebuild, bare));
    }
    reportPaced(argv[0], scales);
    report144Hz(argv[0]);
    return 0;
}
