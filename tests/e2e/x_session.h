// End-to-end fixture: a private X server, the real program on it, real input through XTest,
// and pictures read back from the server.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

// The test process's own environment: while its tests run (from a GoogleTest environment this
// file registers), HOME and the XDG folders are a private temporary folder removed at the end, and
// the caller's session bus, display, Wayland display and session manager are not inherited. So the
// program, Mesa's shader cache, wine and anything else a test starts write nothing into the user's
// home folder and reach no session bus that the test did not start.

// A private home: a new temporary folder with the XDG folders inside it (config, data, cache,
// state, and a runtime folder of mode 0700). Empty when it could not be made.
std::string makePrivateHome();
// HOME=..., XDG_CONFIG_HOME=..., XDG_DATA_HOME=..., XDG_CACHE_HOME=..., XDG_STATE_HOME=... and
// XDG_RUNTIME_DIR=... for a folder from makePrivateHome.
std::vector<std::string> privateHomeEnvironment(const std::string& home);
// The same with the runtime folder somewhere else (XDG_RUNTIME_DIR is the last entry).
std::vector<std::string> privateHomeEnvironment(const std::string& home, const std::string& runtime);
void removeFolder(const std::string& path);

class MessageBus;

// An Xvfb of its own (1920x1080x24, -noreset, a display number it picks itself), stopped by pid.
// Extra arguments come last, so another "-screen 0 WxHxD" replaces the size.
// The helpers started on it (window managers, compositors) share a private home and a private
// session bus of their own, both started with the first helper and ended with the server.
class XServer {
public:
    explicit XServer(const std::vector<std::string>& extraArguments = {});
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    const std::string& name() const { return name_; }
    Display* display() const { return display_; }
    // The test's own connection.
    void kill();
    // Ends the server at once (the program loses its display); display() is null afterwards.
    bool startWindowManager(const std::vector<std::string>& command = {"openbox", "--sm-disable"},
                            const std::vector<std::string>& environment = {});
    // Starts a window manager on the server (openbox unless told otherwise; environment entries
    // are NAME=VALUE) and waits until it manages the screen.
    bool startCompositor(const std::vector<std::string>& command);
    // Starts a compositing manager and waits until it owns the screen's compositing selection.

private:
    bool startHelper(const std::vector<std::string>& command, const std::vector<std::string>& environment,
                     const char* readyProperty, const char* readySelection);
    pid_t pid_ = -1;
    std::vector<pid_t> helpers_;  // stopped last started first
    std::string name_;
    std::string home_;
    MessageBus* bus_ = nullptr;
    Display* display_ = nullptr;
};

// A private D-Bus daemon (a session bus of its own), stopped by pid with the services it started.
// Environment entries are NAME=VALUE, set in the daemon only: a service the bus starts inherits the
// daemon's environment, not the environment of the client that asked for it.
class MessageBus {
public:
    explicit MessageBus(const std::vector<std::string>& environment = {});
    ~MessageBus();
    MessageBus(const MessageBus&) = delete;
    MessageBus& operator=(const MessageBus&) = delete;
    const std::string& address() const { return address_; }
    // Empty when dbus-daemon did not start.

private:
    pid_t pid_ = -1;
    std::string address_;
};

// A program started on a display, its standard error kept in a file; ended by pid if still running.
// Environment entries are NAME=VALUE, set in the child only.
class Program {
public:
    Program(const std::string& path, const std::vector<std::string>& arguments, const std::string& displayName,
            const std::vector<std::string>& environment = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    pid_t pid() const { return pid_; }
    bool waitForExit(int timeoutMilliseconds);
    // True when it exited in time; exitStatus() then holds its status.
    int exitStatus() const { return status_; }
    bool running();
    std::string errorOutput() const;

private:
    pid_t pid_ = -1;
    int status_ = -1;
    bool exited_ = false;
    std::string errorPath_;
};

void endDemoWithEscape(Display* display, Program& demo);
// Escape held as a person holds it: the demo ends within 10 s, with status 0.

Program* startDemo(const XServer& server, const std::vector<std::string>& environment = {});
// The real program on that server.
Program* startDemoOn(const std::string& displayName, const std::vector<std::string>& environment = {});

// Waiting: polls the condition until it holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int timeoutMilliseconds);
void sleepFor(int milliseconds);

// Input through XTest, as a person gives it.
void holdKey(Display* display, const char* keysymName, int milliseconds);
void holdKeycode(Display* display, unsigned int keycode, int milliseconds);
// A raw keycode, whatever the key map says it means.
void pressKey(Display* display, const char* keysymName, bool down);
void holdButton(Display* display, unsigned int button, int milliseconds);
void movePointer(Display* display, int x, int y);

// Windows on the screen.
struct Geometry {
    int x;
    int y;
    int width;
    int height;
    bool operator==(const Geometry& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

std::string describe(const Geometry& geometry);
// "WxH at X,Y", for a failure's message.
Geometry changedArea(const std::vector<unsigned char>& before, const std::vector<unsigned char>& now, int width,
                     int height, int firstRow = 0);
// The smallest rectangle of two RGB pictures of width x height that differs between them, from row
// firstRow down (0x0 at 0,0 when nothing differs).
int occurrences(const std::string& text, const std::string& word);
// How often the text holds the word (a program's trace of requests, say).
bool hasProperty(Display* display, Window window, const char* name);
// Whether the window carries that property (the root's _NET_SUPPORTING_WM_CHECK: a window
// manager manages the screen).
Window findWindowNamed(Display* display, const char* name);
// A viewable window with that WM_NAME anywhere in the tree, or 0.
Geometry rootGeometry(Display* display, Window window);
// The window's client area in root coordinates.
bool waitForWindowAt(Display* display, const char* name, const Geometry& expected, int timeoutMilliseconds);
Window waitForSteadyWindowAt(Display* display, const char* name, const Geometry& expected, int timeoutMilliseconds);
// The window found there once it has stayed the same window for half a second, or 0: the demo
// rebuilds on every pass that finds an F key down, so a tap may rebuild it more than once.
int mappedSince(Display* display);
// The windows mapped since the last call, from the MapNotify events queued on the connection (the
// caller selects SubstructureNotifyMask on the root); every queued event is taken.
Window focusedWindow(Display* display);
Window openOtherWindow(Display* display, int x, int y, int width, int height);
// A window of the test's own, mapped and given the input focus.

// Pictures.
std::vector<unsigned char> readScreen(Display* display, const Geometry& area);
// RGB bytes of that part of the screen, rows top first.
std::vector<unsigned char> readDrawable(Display* display, Drawable drawable, const Geometry& area);
// The same of a window's own contents (rootless Xwayland has no root picture to read).
bool frameRowsFromPicture(const std::vector<unsigned char>& pixels, int scale, std::string* rows);
// The frame rows (320 pixels each, bottom row first, as the program stores them) that a picture
// 320 x scale pixels wide shows, if it is a whole number of zoomed rows, at least one, and every
// scale x scale block of it is one colour.
bool frameFromWindow(const std::vector<unsigned char>& pixels, int scale, std::string* frame);
// The same for a picture of the whole 320x240 frame buffer.

::testing::AssertionResult showsOneOf(Display* display, const Geometry& area, int scale,
                                      const std::unordered_set<std::string>& frames);
// Reads that area of the screen: a success when it is a zoomed frame found among `frames`.
::testing::AssertionResult picturedAsOneOf(const std::vector<unsigned char>& pixels, int scale,
                                           const std::unordered_set<std::string>& frames);

// Every frame tarnive-capture transfers in a run with the pointer still at (x, y) and the given
// keys (its --key values) held: 361 passes give one frame per spin value. Empty when the tool did
// not present a frame in every pass.
std::unordered_set<std::string> captureFrames(int pointerX, int pointerY, const std::vector<std::string>& keys = {},
                                              int passes = 361);
