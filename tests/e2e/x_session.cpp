#include "tests/e2e/x_session.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Windows come and go while a test looks at the tree: an error is no reason to end the test.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

std::vector<char*> argumentVector(const std::vector<std::string>& arguments) {
    std::vector<char*> vector;
    for (const std::string& argument : arguments) {
        vector.push_back(const_cast<char*>(argument.c_str()));
    }
    vector.push_back(nullptr);
    return vector;
}

void silenceOutput() {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(null);
}

// Sends SIGTERM, then SIGKILL if the process is still there after a while, and reaps it.
void stopProcess(pid_t pid) {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    for (int waited = 0; waited < 3000; waited += 10) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        sleepFor(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The display number Xvfb writes to -displayfd once it accepts connections.
std::string readDisplayNumber(int fd) {
    std::string number;
    for (;;) {
        pollfd ready = {fd, POLLIN, 0};
        char byte = 0;
        if (poll(&ready, 1, 20000) <= 0 || read(fd, &byte, 1) != 1 || byte == '\n') {
            return number;
        }
        number += byte;
    }
}

std::string makeTemporaryDirectory() {
    char pattern[] = "/tmp/tarnive-e2e-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made != nullptr ? made : "/tmp";
}

bool hasProperty(Display* display, Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    const bool found = XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format,
                                          &items, &after, &data) == Success &&
                       type != None;
    if (data != nullptr) {
        XFree(data);
    }
    return found;
}

Window searchTree(Display* display, Window window, const char* name) {
    char* windowName = nullptr;
    XWindowAttributes attributes;
    if (XFetchName(display, window, &windowName) && windowName != nullptr) {
        const bool same = std::strcmp(windowName, name) == 0;
        XFree(windowName);
        if (same && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
            return window;
        }
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int index = 0; index < count && found == 0; ++index) {
            found = searchTree(display, children[index], name);
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
    return found;
}

int shiftOf(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

XServer::XServer(const std::vector<std::string>& extraArguments) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return;
    }
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-noreset",
                                          "-nolisten", "tcp", "-screen", "0", "1920x1080x24"};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    pid_ = fork();
    if (pid_ == 0) {
        close(pipeEnds[0]);
        silenceOutput();
        execvp("Xvfb", argumentVector(arguments).data());
        _exit(127);
    }
    close(pipeEnds[1]);
    const std::string number = readDisplayNumber(pipeEnds[0]);
    close(pipeEnds[0]);
    if (number.empty()) {
        std::fprintf(stderr, "Xvfb did not start (is Debian's xvfb installed?)\n");
        return;
    }
    name_ = ":" + number;
    XSetErrorHandler(ignoreXError);
    display_ = XOpenDisplay(name_.c_str());
}

XServer::~XServer() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
    for (const pid_t helper : helpers_) {
        stopProcess(helper);
    }
    stopProcess(pid_);
    if (!home_.empty()) {
        std::string command = "rm -rf '" + home_ + "'";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "could not remove %s\n", home_.c_str());
        }
    }
}

void XServer::kill() {
    // Our own connection goes first: Xlib ends a process whose server vanishes under it.
    if (display_ != nullptr) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

bool XServer::startWindowManager(const std::vector<std::string>& command, const std::vector<std::string>& environment) {
    return startHelper(command, environment, "_NET_SUPPORTING_WM_CHECK", nullptr);
}

bool XServer::startCompositor(const std::vector<std::string>& command) {
    return startHelper(command, {}, nullptr, "_NET_WM_CM_S0");
}

bool XServer::startHelper(const std::vector<std::string>& command, const std::vector<std::string>& environment,
                          const char* readyProperty, const char* readySelection) {
    if (home_.empty()) {
        home_ = makeTemporaryDirectory();
    }
    const pid_t helper = fork();
    if (helper == 0) {
        silenceOutput();
        setenv("DISPLAY", name_.c_str(), 1);
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        for (const std::string& entry : environment) {
            putenv(const_cast<char*>(entry.c_str()));
        }
        execvp(command[0].c_str(), argumentVector(command).data());
        _exit(127);
    }
    helpers_.insert(helpers_.begin(), helper);
    return waitUntil(
        [&] {
            if (readySelection != nullptr) {
                return XGetSelectionOwner(display_, XInternAtom(display_, readySelection, False)) != None;
            }
            return hasProperty(display_, DefaultRootWindow(display_), readyProperty);
        },
        20000);
}

MessageBus::MessageBus() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return;
    }
    // The daemon forks itself away; it prints its address and then its pid.
    const pid_t starter = fork();
    if (starter == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--fork", "--nopidfile", "--print-address=1",
               "--print-pid=1", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    waitpid(starter, nullptr, 0);
    std::istringstream lines(output);
    std::string address;
    std::string pid;
    if (std::getline(lines, address) && std::getline(lines, pid) && !address.empty() && !pid.empty()) {
        address_ = address;
        pid_ = static_cast<pid_t>(std::atoi(pid.c_str()));
    } else {
        std::fprintf(stderr, "dbus-daemon did not start (is Debian's dbus installed?)\n");
    }
}

MessageBus::~MessageBus() {
    // Not our child (it forked away): ended by its pid, then given a moment to go.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        waitUntil([this] { return ::kill(pid_, 0) != 0; }, 3000);
    }
}

Program::Program(const std::string& path, const std::vector<std::string>& arguments, const std::string& displayName,
                 const std::vector<std::string>& environment) {
    char pattern[] = "/tmp/tarnive-e2e-stderr-XXXXXX";
    const int errorFile = mkstemp(pattern);
    errorPath_ = pattern;
    std::vector<std::string> all = {path};
    all.insert(all.end(), arguments.begin(), arguments.end());
    pid_ = fork();
    if (pid_ == 0) {
        silenceOutput();
        dup2(errorFile, STDERR_FILENO);
        if (displayName.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", displayName.c_str(), 1);
        }
        for (const std::string& entry : environment) {
            putenv(const_cast<char*>(entry.c_str()));
        }
        execv(path.c_str(), argumentVector(all).data());
        _exit(127);
    }
    close(errorFile);
}

Program::~Program() {
    if (!exited_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    unlink(errorPath_.c_str());
}

bool Program::waitForExit(int timeoutMilliseconds) {
    waitUntil([this] { return !running(); }, timeoutMilliseconds);
    return exited_;
}

bool Program::running() {
    if (exited_) {
        return false;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return !exited_;
}

std::string Program::errorOutput() const {
    std::ifstream file(errorPath_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

Program* startDemo(const XServer& server, const std::vector<std::string>& environment) {
    return startDemoOn(server.name(), environment);
}

Program* startDemoOn(const std::string& displayName, const std::vector<std::string>& environment) {
    return new Program(TARNIVE_BINARY, {}, displayName, environment);
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMilliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        sleepFor(20);
    }
    return true;
}

void sleepFor(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void pressKey(Display* display, const char* keysymName, bool down) {
    const KeyCode keycode = XKeysymToKeycode(display, XStringToKeysym(keysymName));
    XTestFakeKeyEvent(display, keycode, down ? True : False, CurrentTime);
    XSync(display, False);
}

void holdKey(Display* display, const char* keysymName, int milliseconds) {
    holdKeycode(display, XKeysymToKeycode(display, XStringToKeysym(keysymName)), milliseconds);
}

void holdKeycode(Display* display, unsigned int keycode, int milliseconds) {
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XSync(display, False);
    sleepFor(milliseconds);
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    XSync(display, False);
}

void holdButton(Display* display, unsigned int button, int milliseconds) {
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XSync(display, False);
    sleepFor(milliseconds);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
}

void movePointer(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
}

Window findWindowNamed(Display* display, const char* name) {
    return searchTree(display, DefaultRootWindow(display), name);
}

Geometry rootGeometry(Display* display, Window window) {
    Window root = 0;
    Window child = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    if (!XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth)) {
        return Geometry{0, 0, 0, 0};
    }
    XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    return Geometry{x, y, static_cast<int>(width), static_cast<int>(height)};
}

bool waitForWindowAt(Display* display, const char* name, const Geometry& expected, int timeoutMilliseconds) {
    return waitUntil(
        [&] {
            const Window window = findWindowNamed(display, name);
            return window != 0 && rootGeometry(display, window) == expected;
        },
        timeoutMilliseconds);
}

Window focusedWindow(Display* display) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

Window openOtherWindow(Display* display, int x, int y, int width, int height) {
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                                              static_cast<unsigned>(height), 0, BlackPixel(display, screen),
                                              WhitePixel(display, screen));
    XStoreName(display, window, "other");
    XMapRaised(display, window);
    XSync(display, False);
    waitUntil(
        [&] {
            XWindowAttributes attributes;
            return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
        },
        5000);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    return window;
}

std::vector<unsigned char> readScreen(Display* display, const Geometry& area) {
    return readDrawable(display, DefaultRootWindow(display), area);
}

std::vector<unsigned char> readDrawable(Display* display, Drawable drawable, const Geometry& area) {
    std::vector<unsigned char> pixels;
    XImage* image = XGetImage(display, drawable, area.x, area.y, static_cast<unsigned>(area.width),
                              static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return pixels;
    }
    const int redShift = shiftOf(image->red_mask);
    const int greenShift = shiftOf(image->green_mask);
    const int blueShift = shiftOf(image->blue_mask);
    pixels.reserve(static_cast<size_t>(area.width) * static_cast<size_t>(area.height) * 3);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            pixels.push_back(static_cast<unsigned char>((pixel & image->red_mask) >> redShift));
            pixels.push_back(static_cast<unsigned char>((pixel & image->green_mask) >> greenShift));
            pixels.push_back(static_cast<unsigned char>((pixel & image->blue_mask) >> blueShift));
        }
    }
    XDestroyImage(image);
    return pixels;
}

bool frameFromWindow(const std::vector<unsigned char>& pixels, int scale, std::string* frame) {
    const int width = 320 * scale;
    if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(240 * scale) * 3) {
        return false;
    }
    frame->assign(230400, '\0');
    for (int row = 0; row < 240; ++row) {
        for (int column = 0; column < 320; ++column) {
            const unsigned char* corner = &pixels[(static_cast<size_t>(row * scale) * width + column * scale) * 3];
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx) {
                    const unsigned char* pixel = corner + (static_cast<size_t>(dy) * width + dx) * 3;
                    if (std::memcmp(pixel, corner, 3) != 0) {
                        return false;
                    }
                }
            }
            // The program stores the bottom row first.
            std::memcpy(&(*frame)[(static_cast<size_t>(239 - row) * 320 + column) * 3], corner, 3);
        }
    }
    return true;
}

std::unordered_set<std::string> captureFrames(int pointerX, int pointerY, const std::vector<std::string>& keys,
                                              int passes) {
    char pattern[] = "/tmp/tarnive-e2e-frames-XXXXXX";
    const int file = mkstemp(pattern);
    close(file);
    const std::string pointer = std::to_string(pointerX) + "," + std::to_string(pointerY);
    std::unordered_set<std::string> frames;
    {
        std::vector<std::string> arguments = {"--pointer", pointer, "--passes", std::to_string(passes), "--frames", pattern};
        for (const std::string& key : keys) {
            arguments.push_back("--key");
            arguments.push_back(key);
        }
        Program capture(TARNIVE_CAPTURE, arguments, "");
        if (!capture.waitForExit(60000) || capture.exitStatus() != 0) {
            unlink(pattern);
            return frames;
        }
    }
    std::ifstream in(pattern, std::ios::binary);
    std::string frame(230400, '\0');
    int count = 0;
    while (in.read(&frame[0], static_cast<std::streamsize>(frame.size()))) {
        frames.insert(frame);
        ++count;
    }
    unlink(pattern);
    // Some spin values draw the same picture; what counts is that every pass gave a frame.
    if (count != passes) {
        frames.clear();
    }
    return frames;
}

::testing::AssertionResult showsOneOf(Display* display, const Geometry& area, int scale,
                                      const std::unordered_set<std::string>& frames) {
    return picturedAsOneOf(readScreen(display, area), scale, frames);
}

::testing::AssertionResult picturedAsOneOf(const std::vector<unsigned char>& pixels, int scale,
                                           const std::unordered_set<std::string>& frames) {
    std::string frame;
    if (!frameFromWindow(pixels, scale, &frame)) {
        return ::testing::AssertionFailure() << "the window is not a " << scale << "x zoom of a 320x240 frame";
    }
    if (frames.count(frame) == 0) {
        return ::testing::AssertionFailure() << "the window shows no frame that tarnive-capture rendered";
    }
    return ::testing::AssertionSuccess();
}
