/*
 * Runs private X servers, window managers, message buses and the program under test as child
 * processes, sends them input and checks what reaches the screen. The process classes take the
 * parent's pid, fork, tie the child to that parent and exec; servers report readiness over a pipe,
 * helpers through a property or selection on the display. Tests then act through an Xlib
 * connection: XTest requests go in, and windows and pixels are polled with waitUntil until they
 * match or time runs out. Screen pictures are reduced to 320x240 frames and looked up in the set
 * that captureFrames renders. The home folder and environment set before the first test are
 * inherited by the children, which get their own values on top.
 */
#include "tests/e2e/x_session.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Windows come and go while a test looks at the tree: an error is no reason to end the test.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The pointers borrow the strings' storage, so the argument list must outlive the result. In the
// exec calls the temporary vector lasts until the call ends, and a successful exec has copied it
// by then.
std::vector<char*> argumentVector(const std::vector<std::string>& arguments) {
    std::vector<char*> vector;
    for (const std::string& argument : arguments) {
        vector.push_back(const_cast<char*>(argument.c_str()));
    }
    // The exec functions find the end of the list by this null pointer.
    vector.push_back(nullptr);
    return vector;
}

// Only descriptors 1 and 2 are redirected. The pipe end a server reports on has another number and
// stays usable.
void silenceOutput() {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(null);
}

// In a child before its exec: it gets SIGTERM when the test process ends, also by a crash or by
// CTest's SIGKILL at a time-out, so that no server or helper outlives the test that started it.
void endWithParent(pid_t parent) {
    // The order matters: a parent that ended between fork and prctl sends no signal, but then
    // getppid no longer gives the pid taken before the fork. The setting survives the exec that
    // follows.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) {
        _exit(127);
    }
}

// Sends SIGTERM, then SIGKILL if the process is still there after a while, and reaps it.
void stopProcess(pid_t pid) {
    // A pid of 0 or -1 would make kill signal the whole group or nearly every process.
    // XServer::kill leaves -1 behind, and a failed fork gives it too.
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    // Up to 300 polls of 10 ms, so about 3 s of grace before SIGKILL.
    for (int waited = 0; waited < 3000; waited += 10) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        sleepFor(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A line a starting server writes once it accepts connections (Xvfb's display number, the bus's
// address); empty if none comes within 20 s.
std::string readLine(int fd) {
    // Reading byte by byte takes nothing beyond the newline. The 20 s start again for each byte.
    // Callers close their own write end first, so a child that dies causes end of file, read
    // returns 0 and the wait ends at once; a partial line is dropped.
    std::string line;
    for (;;) {
        pollfd ready = {fd, POLLIN, 0};
        char byte = 0;
        if (poll(&ready, 1, 20000) <= 0 || read(fd, &byte, 1) != 1) {
            return "";
        }
        if (byte == '\n') {
            return line;
        }
        line += byte;
    }
}

// Searches depth first, the window itself before its children, and returns 0 if nothing matches. A
// window with the right name that is not viewable doesn't end the search: its children and
// siblings are still looked at.
Window searchTree(Display* display, Window window, const char* name) {
    char* windowName = nullptr;
    XWindowAttributes attributes;
    if (XFetchName(display, window, &windowName) && windowName != nullptr) {
        // The comparison is kept in a variable because the name is freed before the result is
        // used.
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

// True while a process of that group runs. An orphan that has ended stays a zombie until the
// system's first process reaps it (here a second or more later): it counts as ended.
bool groupRuns(pid_t group) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream file(entry.path() / "stat");
        std::string stat;
        // A process can end between the listing and this read, and /proc has entries that are no
        // processes; both are skipped.
        if (!std::getline(file, stat)) {
            continue;
        }
        // pid (name) state parent group ...; the name may hold spaces and parentheses.
        const size_t nameEnd = stat.rfind(')');
        char state = 0;
        int parent = 0;
        int processGroup = 0;
        // Parsing starts after the last parenthesis: "12 (a) b) S 1 900" leaves " S 1 900", which
        // gives state S, parent 1 and group 900.
        if (nameEnd != std::string::npos &&
            std::sscanf(stat.c_str() + nameEnd + 1, " %c %d %d", &state, &parent, &processGroup) == 3 &&
            processGroup == group && state != 'Z' && state != 'X') {
            return true;
        }
    }
    return false;
}

// NAME=VALUE entries set in this process.
void setEnvironment(const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
        // Splits at the first equals sign, so "A=b=c" sets A to "b=c". setenv copies both parts,
        // so the entries need not live on.
        const size_t equals = entry.find('=');
        if (equals != std::string::npos) {
            setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
        }
    }
}

// The test process's private home, set before the first test and removed after the last.
class PrivateHomeOfTheProcess : public ::testing::Environment {
public:
    void SetUp() override {
        home_ = makePrivateHome();
        // A failed assertion returns from SetUp here, before the environment is touched.
        ASSERT_FALSE(home_.empty()) << "could not make a private home folder in /tmp";
        setEnvironment(privateHomeEnvironment(home_));
        // Whatever the caller runs in: each test names the display and the bus a process gets.
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "SESSION_MANAGER"}) {
            unsetenv(name);
        }
    }
    void TearDown() override { removeFolder(home_); }

private:
    std::string home_;
};

::testing::Environment* const privateHomeOfTheProcess =
    ::testing::AddGlobalTestEnvironment(new PrivateHomeOfTheProcess);

// Counts the zero bits below a channel's mask: 0xff0000 gives 16, 0xf800 gives 11. The test for
// zero keeps an empty mask from looping for ever.
int shiftOf(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

// Asks for only the first 32-bit unit, as presence is all that counts. XGetWindowProperty also
// succeeds for a property that doesn't exist, and then reports the type None, hence the second
// condition.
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

// Returns the new folder's path, or an empty string after removing whatever was already made.
std::string makePrivateHome() {
    // An array and not a literal, because mkdtemp writes the chosen name over the X characters.
    char pattern[] = "/tmp/tarnive-home-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return "";
    }
    const std::string home = pattern;
    // Parents stand before their children, since mkdir makes one level at a time: "/.local" must
    // exist before "/.local/share".
    for (const char* folder : {"/.config", "/.local", "/.local/share", "/.local/state", "/.cache", "/runtime"}) {
        if (mkdir((home + folder).c_str(), 0700) != 0) {
            removeFolder(home);
            return "";
        }
    }
    return home;
}

std::vector<std::string> privateHomeEnvironment(const std::string& home) {
    return privateHomeEnvironment(home, home + "/runtime");
}

std::vector<std::string> privateHomeEnvironment(const std::string& home, const std::string& runtime) {
    return {"HOME=" + home,
            "XDG_CONFIG_HOME=" + home + "/.config",
            "XDG_DATA_HOME=" + home + "/.local/share",
            "XDG_STATE_HOME=" + home + "/.local/state",
            "XDG_CACHE_HOME=" + home + "/.cache",
            "XDG_RUNTIME_DIR=" + runtime};
}

// Deletes the whole tree. The error code overload doesn't throw, so destructors can call this; a
// failure is only printed.
void removeFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (error) {
        std::fprintf(stderr, "could not remove %s: %s\n", path.c_str(), error.message().c_str());
    }
}

// With -displayfd the server picks a free display number itself and writes it to the pipe: "7"
// becomes the name ":7". This lets several servers run side by side. The constructor can't return
// a failure, so callers check that display() is not null.
XServer::XServer(const std::vector<std::string>& extraArguments) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return;
    }
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-noreset",
                                          "-nolisten", "tcp", "-screen", "0", "1920x1080x24"};
    // Appended last, so that a second "-screen 0 1920x1080x16" takes the place of the default
    // 24-bit screen.
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        endWithParent(parent);
        close(pipeEnds[0]);
        silenceOutput();
        execvp("Xvfb", argumentVector(arguments).data());
        _exit(127);
    }
    // Without this close the parent would itself hold the pipe open, and readLine would wait out
    // its limit when the server dies instead of seeing the end of file.
    close(pipeEnds[1]);
    const std::string number = readLine(pipeEnds[0]);
    close(pipeEnds[0]);
    if (number.empty()) {
        std::fprintf(stderr, "Xvfb did not start (is Debian's xvfb installed?)\n");
        return;
    }
    name_ = ":" + number;
    // The handler holds for the whole process and for every connection. Calls on windows that have
    // vanished then return failure, which the functions below check, instead of ending the
    // process.
    XSetErrorHandler(ignoreXError);
    display_ = XOpenDisplay(name_.c_str());
}

// Our connection closes before the server stops, and helpers stop while their bus and display
// still exist. The home folder goes last, when the processes that could write into it have ended.
XServer::~XServer() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
    for (const pid_t helper : helpers_) {
        stopProcess(helper);
    }
    delete bus_;
    stopProcess(pid_);
    if (!home_.empty()) {
        removeFolder(home_);
    }
}

void XServer::kill() {
    // Our own connection goes first: Xlib ends a process whose server vanishes under it.
    if (display_ != nullptr) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    // Waiting makes sure the server is gone on return. The -1 keeps the destructor from signalling
    // a pid that may by then belong to another process.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

// A window manager counts as ready once the root window carries this property.
bool XServer::startWindowManager(const std::vector<std::string>& command, const std::vector<std::string>& environment) {
    return startHelper(command, environment, "_NET_SUPPORTING_WM_CHECK", nullptr);
}

// A compositing manager announces itself by owning the selection for its screen, here screen 0.
bool XServer::startCompositor(const std::vector<std::string>& command) {
    return startHelper(command, {}, nullptr, "_NET_WM_CM_S0");
}

// The caller gives one of readyProperty and readySelection and null for the other; the selection
// is tested first. The command must have at least one element.
bool XServer::startHelper(const std::vector<std::string>& command, const std::vector<std::string>& environment,
                          const char* readyProperty, const char* readySelection) {
    // The first helper makes the home folder and the bus, and later helpers share them.
    if (home_.empty()) {
        home_ = makePrivateHome();
        if (home_.empty()) {
            std::fprintf(stderr, "could not make a private home folder for %s\n", command[0].c_str());
            return false;
        }
        // Some need a bus (xfwm4 ends without xfconfd, which the bus starts; mutter), and a service
        // the bus starts lives in the daemon's environment: the daemon gets the helpers' home.
        bus_ = new MessageBus(privateHomeEnvironment(home_));
    }
    // A bus that didn't start is not tried again: home_ is set by now, so later calls also end
    // here.
    if (bus_->address().empty()) {
        return false;
    }
    std::vector<std::string> all = privateHomeEnvironment(home_);
    all.push_back("DISPLAY=" + name_);
    all.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus_->address());
    // Added last, so that the caller's entries override the ones above when setEnvironment applies
    // them in order.
    all.insert(all.end(), environment.begin(), environment.end());
    const pid_t parent = getpid();
    const pid_t helper = fork();
    if (helper == 0) {
        endWithParent(parent);
        silenceOutput();
        setEnvironment(all);
        execvp(command[0].c_str(), argumentVector(command).data());
        _exit(127);
    }
    // The newest helper goes to the front, so the destructor stops helpers in the reverse order of
    // their start.
    helpers_.insert(helpers_.begin(), helper);
    // Only the sign on the display is watched. A helper that ends early, or a command that can't
    // be run, shows up as false after the full 20 s.
    return waitUntil(
        [&] {
            if (readySelection != nullptr) {
                return XGetSelectionOwner(display_, XInternAtom(display_, readySelection, False)) != None;
            }
            return hasProperty(display_, DefaultRootWindow(display_), readyProperty);
        },
        20000);
}

// A failed start leaves address_ empty, which is how XServer::startHelper recognises it.
MessageBus::MessageBus(const std::vector<std::string>& environment) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return;
    }
    // In the foreground, in a process group of its own: the services it starts are in that group
    // too, and end with it.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        endWithParent(parent);
        setpgid(0, 0);
        close(pipeEnds[0]);
        silenceOutput();
        setEnvironment(environment);
        const std::string addressTo = "--print-address=" + std::to_string(pipeEnds[1]);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", addressTo.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    if (pid_ > 0) {
        // Parent and child both set the group, since either may run first; whichever comes first,
        // the group exists before anything here relies on it.
        setpgid(pid_, pid_);
        address_ = readLine(pipeEnds[0]);
    }
    close(pipeEnds[0]);
    if (address_.empty()) {
        std::fprintf(stderr, "dbus-daemon did not start (is Debian's dbus installed?)\n");
    }
}

MessageBus::~MessageBus() {
    if (pid_ <= 0) {
        return;
    }
    // The services outlive the daemon for a moment, as orphans: waited for too, so that none
    // writes into a home folder that its owner is about to remove.
    killpg(pid_, SIGTERM);
    bool reaped = false;
    for (int waited = 0; waited < 3000; waited += 10) {
        // The result is remembered because a second waitpid on a reaped child fails and would look
        // like "not yet reaped".
        reaped = reaped || waitpid(pid_, nullptr, WNOHANG) == pid_;
        if (reaped && !groupRuns(pid_)) {
            return;
        }
        sleepFor(10);
    }
    killpg(pid_, SIGKILL);
    if (!reaped) {
        waitpid(pid_, nullptr, 0);
    }
}

// The program's standard error goes to a temporary file that errorOutput reads, and its standard
// output is discarded. A program that can't be run ends with status 127.
Program::Program(const std::string& path, const std::vector<std::string>& arguments, const std::string& displayName,
                 const std::vector<std::string>& environment) {
    char pattern[] = "/tmp/tarnive-e2e-stderr-XXXXXX";
    const int errorFile = mkstemp(pattern);
    errorPath_ = pattern;
    std::vector<std::string> all = {path};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        endWithParent(parent);
        silenceOutput();
        // Must follow silenceOutput, which has just pointed standard error at /dev/null.
        dup2(errorFile, STDERR_FILENO);
        if (displayName.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", displayName.c_str(), 1);
        }
        // Runs after DISPLAY is set, so an entry may override it. putenv keeps the pointer and
        // doesn't copy, which is enough here as the strings live until the exec.
        for (const std::string& entry : environment) {
            putenv(const_cast<char*>(entry.c_str()));
        }
        execv(path.c_str(), argumentVector(all).data());
        _exit(127);
    }
    close(errorFile);
}

Program::~Program() {
    // Once the program has been reaped its pid may be reused, so it is signalled only while
    // exited_ is false.
    if (!exited_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    unlink(errorPath_.c_str());
}

// A time-out leaves the program running; the destructor then ends it.
bool Program::waitForExit(int timeoutMilliseconds) {
    waitUntil([this] { return !running(); }, timeoutMilliseconds);
    return exited_;
}

// This poll is also what reaps the program and records its status, so exitStatus means something
// only after it has returned false.
bool Program::running() {
    if (exited_) {
        return false;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        // A program ended by a signal gets 128 plus its number, as in a shell: SIGKILL, 9, gives
        // 137.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return !exited_;
}

// Can be called while the program still runs, and then returns what it has written so far.
std::string Program::errorOutput() const {
    std::ifstream file(errorPath_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

Program* startDemo(const XServer& server, const std::vector<std::string>& environment) {
    return startDemoOn(server.name(), environment);
}

// The caller owns the returned object and must delete it, which also ends a demo that still runs.
Program* startDemoOn(const std::string& displayName, const std::vector<std::string>& environment) {
    return new Program(TARNIVE_BINARY, {}, displayName, environment);
}

void endDemoWithEscape(Display* display, Program& demo) {
    holdKey(display, "Escape", 300);
    // A failed assertion leaves only this function; the calling test goes on unless it checks for
    // the failure itself.
    ASSERT_TRUE(demo.waitForExit(10000));
    EXPECT_EQ(demo.exitStatus(), 0) << demo.errorOutput();
}

// The condition is tested before the clock, so it runs at least once even with a time-out of 0. A
// slow condition can overrun the deadline, as it is not interrupted.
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

// With down true the key stays pressed until a second call releases it.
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
    // Sends the press before the sleep. Otherwise it would wait in Xlib's output buffer and reach
    // the server together with the release, and the key would not be held at all.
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
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
}

Window findWindowNamed(Display* display, const char* name) {
    return searchTree(display, DefaultRootWindow(display), name);
}

// Returns all zeros if the window has gone.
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
    // XGetGeometry gives the position within the parent, which may be a window manager's frame, so
    // x and y are replaced by the place of the window's own corner on the root.
    XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    return Geometry{x, y, static_cast<int>(width), static_cast<int>(height)};
}

bool waitForWindowAt(Display* display, const char* name, const Geometry& expected, int timeoutMilliseconds) {
    return waitUntil(
        [&] {
            // Looked up again on every round, since the window may be destroyed and made anew
            // while waiting.
            const Window window = findWindowNamed(display, name);
            return window != 0 && rootGeometry(display, window) == expected;
        },
        timeoutMilliseconds);
}

// Wants the same window at the expected place for 500 ms without a break seen by the polls. If it
// arrives at 1000 ms, is elsewhere at 1300 and back at 1400, the wait ends no earlier than 1900.
Window waitForSteadyWindowAt(Display* display, const char* name, const Geometry& expected, int timeoutMilliseconds) {
    Window steady = 0;
    auto since = std::chrono::steady_clock::now();
    const bool found = waitUntil(
        [&] {
            const Window window = findWindowNamed(display, name);
            const auto now = std::chrono::steady_clock::now();
            if (window == 0 || window != steady || !(rootGeometry(display, window) == expected)) {
                // A window that has just appeared in the right place becomes the new candidate;
                // anything else clears it. The clock restarts either way.
                steady = window != 0 && rootGeometry(display, window) == expected ? window : 0;
                since = now;
                return false;
            }
            return now - since >= std::chrono::milliseconds(500);
        },
        timeoutMilliseconds);
    return found ? steady : 0;
}

// Counts the map events queued since the queue was last emptied and discards all others. Events
// arrive only if the caller has selected them on this connection.
int mappedSince(Display* display) {
    int mapped = 0;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        mapped += event.type == MapNotify ? 1 : 0;
    }
    return mapped;
}

// The result may also be None or PointerRoot, which are not windows.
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
    // The server refuses the focus for a window that is not viewable yet, and the error handler
    // would swallow that error.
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

// Gives three bytes per pixel, top row first, or an empty vector if the server refuses the area,
// for example one reaching beyond the screen.
std::vector<unsigned char> readDrawable(Display* display, Drawable drawable, const Geometry& area) {
    std::vector<unsigned char> pixels;
    XImage* image = XGetImage(display, drawable, area.x, area.y, static_cast<unsigned>(area.width),
                              static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return pixels;
    }
    // Channels are moved down but not widened to 8 bits: on a 16-bit screen with 5, 6 and 5 bits,
    // white reads as 31, 63, 31.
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

// Undoes a whole-number zoom and fails if any block of scale by scale pixels is not one colour.
// The scale must be at least 1. After a failure rows may be partly filled.
bool frameRowsFromPicture(const std::vector<unsigned char>& pixels, int scale, std::string* rows) {
    const int width = 320 * scale;
    const size_t pictureLine = static_cast<size_t>(width) * 3;
    const int pictureRows = static_cast<int>(pixels.size() / pictureLine);
    // At scale 2 a line has 640 * 3 = 1920 bytes; 921600 bytes are then 480 picture rows and 240
    // frame rows. A cut line or an odd number of rows is refused.
    if (pictureRows == 0 || pixels.size() % pictureLine != 0 || pictureRows % scale != 0) {
        return false;
    }
    const int frameRows = pictureRows / scale;
    // A frame row takes 320 * 3 = 960 bytes. With 240 rows the top picture row lands at offset 239
    // * 960 = 229440, the last row of the frame.
    rows->assign(static_cast<size_t>(frameRows) * 960, '\0');
    for (int row = 0; row < frameRows; ++row) {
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
            std::memcpy(&(*rows)[(static_cast<size_t>(frameRows - 1 - row) * 320 + column) * 3], corner, 3);
        }
    }
    return true;
}

// Adds the demand for exactly 240 frame rows, where frameRowsFromPicture accepts any whole number
// of them.
bool frameFromWindow(const std::vector<unsigned char>& pixels, int scale, std::string* frame) {
    return pixels.size() == static_cast<size_t>(320 * scale) * static_cast<size_t>(240 * scale) * 3 &&
           frameRowsFromPicture(pixels, scale, frame);
}

// Returns the distinct frames, or an empty set on any failure, so that a later comparison can't
// match by accident.
std::unordered_set<std::string> captureFrames(int pointerX, int pointerY, const std::vector<std::string>& keys,
                                              int passes) {
    char pattern[] = "/tmp/tarnive-e2e-frames-XXXXXX";
    const int file = mkstemp(pattern);
    // mkstemp only reserves the name; the capture program opens the file by its path.
    close(file);
    const std::string pointer = std::to_string(pointerX) + "," + std::to_string(pointerY);
    std::unordered_set<std::string> frames;
    {
        std::vector<std::string> arguments = {"--pointer", pointer, "--passes", std::to_string(passes), "--frames", pattern};
        for (const std::string& key : keys) {
            arguments.push_back("--key");
            arguments.push_back(key);
        }
        // The empty display name removes DISPLAY from its environment.
        Program capture(TARNIVE_CAPTURE, arguments, "");
        if (!capture.waitForExit(60000) || capture.exitStatus() != 0) {
            unlink(pattern);
            return frames;
        }
    }
    std::ifstream in(pattern, std::ios::binary);
    // One frame is 320 * 240 * 3 = 230400 bytes. A shorter rest at the end of the file fails the
    // read and is not counted.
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
    // The match is exact, byte for byte, with no tolerance for rounding.
    if (frames.count(frame) == 0) {
        return ::testing::AssertionFailure() << "the window shows no frame that tarnive-capture rendered";
    }
    return ::testing::AssertionSuccess();
}

std::string describe(const Geometry& geometry) {
    return std::to_string(geometry.width) + "x" + std::to_string(geometry.height) + " at " +
           std::to_string(geometry.x) + "," + std::to_string(geometry.y);
}

// Finds the smallest rectangle around all differing pixels from firstRow down. Both pictures must
// hold width * height * 3 bytes. Changes at (3,5) and (10,7) give 8x3 at 3,5.
Geometry changedArea(const std::vector<unsigned char>& before, const std::vector<unsigned char>& now, int width,
                     int height, int firstRow) {
    int left = width;
    int top = height;
    int right = -1;
    int bottom = -1;
    for (int row = firstRow; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const size_t at = (static_cast<size_t>(row) * width + column) * 3;
            if (before[at] != now[at] || before[at + 1] != now[at + 1] || before[at + 2] != now[at + 2]) {
                left = std::min(left, column);
                right = std::max(right, column);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
        }
    }
    // right stays -1 when nothing differs, and the result is then all zeros.
    return right < 0 ? Geometry{0, 0, 0, 0} : Geometry{left, top, right - left + 1, bottom - top + 1};
}

// Counts matches that don't overlap: "aa" occurs once in "aaa". The word must not be empty, as the
// search would then never move on.
int occurrences(const std::string& text, const std::string& word) {
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) {
        ++count;
    }
    return count;
}
