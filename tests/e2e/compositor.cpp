#include "tests/e2e/compositor.h"
#include "tests/scenario/capture_run.h"

#include <X11/extensions/XTest.h>
#include <glob.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The compositor's window on the outer server covers its top-left 1920x1080; the rest lets the
// pointer enter it from outside, which is where the nested backends start following it.
const std::vector<std::string> outerScreen = {"-screen", "0", "2400x1400x24"};
// A larger output for scales above 1.5 (the window's 960x720 at 2 is 1920x1440 device pixels),
// on a larger outer screen.
const std::vector<std::string> tallOuterScreen = {"-screen", "0", "2400x1600x24"};

bool tallOutput(const std::string& scale) { return !scale.empty() && std::atof(scale.c_str()) > 1.5; }
const int outsideX = 2300;
const int outsideY = 1300;
// sway and cage refuse to run as root: they run as nobody.
const uid_t unprivileged = 65534;

// The display number that follows `marker` in the text, as ":N", or empty.
std::string displayAfter(const std::string& text, const std::string& marker) {
    const size_t at = text.find(marker);
    if (at == std::string::npos) {
        return "";
    }
    size_t digits = at + marker.size();
    const size_t end = text.find_first_not_of("0123456789", digits);
    if (end == std::string::npos || end == digits) {
        return "";
    }
    return ":" + text.substr(digits, end - digits);
}

void makeFolder(const std::string& path, mode_t mode, bool unprivilegedOwner) {
    mkdir(path.c_str(), mode);
    chmod(path.c_str(), mode);
    if (unprivilegedOwner && chown(path.c_str(), unprivileged, unprivileged) != 0) {
        std::fprintf(stderr, "could not hand %s to the unprivileged user\n", path.c_str());
    }
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    return bool(file);
}

bool wlroots(const std::string& name) { return name == "sway" || name == "cage"; }

// The wlroots compositors pick Xwayland's display only from :0 to :32, by the lock files in /tmp
// and by binding its abstract socket, and with many X servers on the machine (tests side by side)
// all of those may be taken. So each runs in a mount and network namespace of its own: its /tmp
// is `tmp` (its lock files and socket folder stay private) and its abstract sockets are its own,
// so :0 is free there. It reaches the outer server as :innerOuterDisplay, through a hard link to
// that server's socket file (the server listens on the inode: the link holds even when another
// server, probing for a free number, unlinks the original name). It drops to the unprivileged
// user last.
const int innerOuterDisplay = 99;

std::string namespacedCommand(const std::string& tmp, const std::string& command) {
    return "mount --rbind '" + tmp + "' /tmp && exec setpriv --reuid=" + std::to_string(unprivileged) +
           " --regid=" + std::to_string(unprivileged) + " --clear-groups " + command;
}

// A display number of the host's for an X server in another network namespace, whose socket
// file a link in the host's socket folder leads to: its abstract socket is bound here (and never
// listens), so that no server takes the number and clients go on to the file.
int reserveHostDisplay(int* reservation) {
    for (int number = 300; number < 1000; ++number) {
        const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
        if (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0) {
            continue;
        }
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
            *reservation = fd;
            return number;
        }
        close(fd);
    }
    return -1;
}

// Run inside the session once Xwayland is up: lets the test and the demo (root) connect to the
// unprivileged user's Xwayland, then tells the displays.
const char* announceSession =
    "xhost +si:localuser:root >/dev/null; echo \"$DISPLAY $WAYLAND_DISPLAY\" > /tmp/session.tmp && "
    "mv /tmp/session.tmp /tmp/session";
// Without Xwayland: only the socket's name (nothing touches X, so cage starts no Xwayland).
const char* announceNativeSession =
    "echo \"$WAYLAND_DISPLAY\" > /tmp/session.tmp && mv /tmp/session.tmp /tmp/session";

}  // namespace

bool westonDesktopLit(Display* seat) {
    for (unsigned char byte : readScreen(seat, Geometry{10, 960, 200, 100})) {
        if (byte != 0) {
            return true;
        }
    }
    return false;
}

NestedCompositor::NestedCompositor(const std::string& name, int idleSeconds, bool withXwayland,
                                   const std::string& outputScale)
    : name_(name), withXwayland_(withXwayland), outputScale_(outputScale) {
    if (wlroots(name_) && getuid() != 0) {
        unavailable_ = name_ + " runs here in a mount and network namespace of its own, which needs root";
        return;
    }
    char pattern[] = "/tmp/tarnive-nested-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) {
        return;
    }
    directory_ = made;
    chmod(made, 0755);
    // Another X server starting up may unlink the outer server's socket name before the link to
    // it is made: then another outer server.
    bool linked = false;
    for (int attempt = 0; attempt < 5 && !linked; ++attempt) {
        outer_.reset(new XServer(tallOutput(outputScale_) ? tallOuterScreen : outerScreen));
        if (outer_->display() == nullptr) {
            return;
        }
        linked = linkOuterSocket();
    }
    if (!linked) {
        return;
    }
    // Input waits outside the compositor's window: each test enters it once, on purpose.
    movePointer(outer_->display(), outsideX, outsideY);
    if (!start(idleSeconds)) {
        return;
    }
    if (!withXwayland_) {
        const std::string listening = runtime_ + "/" + socket_;
        nativeReady_ = waitUntil([&] { return access(listening.c_str(), F_OK) == 0; }, 20000);
        if (nativeReady_ && name_ == "cage") {
            // Its output follows the resized window on the outer server a moment later.
            sleepFor(500);
        }
        return;
    }
    if (!xauthority_.empty()) {
        setenv("XAUTHORITY", xauthority_.c_str(), 1);
    }
    waitUntil(
        [&] {
            xwayland_ = XOpenDisplay(xwaylandName_.c_str());
            return xwayland_ != nullptr;
        },
        20000);
    const auto managed = [&] {
        return hasProperty(xwayland_, DefaultRootWindow(xwayland_), "_NET_SUPPORTING_WM_CHECK");
    };
    if (xwayland_ != nullptr && !waitUntil(managed, 20000)) {
        XCloseDisplay(xwayland_);
        xwayland_ = nullptr;
    }
    if (xwayland_ != nullptr && name_ == "cage") {
        // Cage's output has the size of its window on the outer server: make that the screen's.
        waitUntil(
            [&] {
                const Geometry root = rootGeometry(xwayland_, DefaultRootWindow(xwayland_));
                return root.width == 1920 && root.height == 1080;
            },
            10000);
    }
}

NestedCompositor::~NestedCompositor() {
    if (xwayland_ != nullptr) {
        XCloseDisplay(xwayland_);
    }
    terminal_.reset();
    // Asked to end, a compositor ends its Xwayland and its own clients.
    if (compositor_ != nullptr && compositor_->running()) {
        kill(compositor_->pid(), SIGTERM);
        compositor_->waitForExit(5000);
    }
    compositor_.reset();
    bus_.reset();
    if (!hostDisplayLink_.empty()) {
        unlink(hostDisplayLink_.c_str());
    }
    if (hostDisplayReservation_ >= 0) {
        close(hostDisplayReservation_);
    }
    if (!directory_.empty()) {
        removeFolder(directory_);
    }
}

bool NestedCompositor::linkOuterSocket() {
    if (!wlroots(name_)) {
        return true;
    }
    tmp_ = directory_ + "/tmp";
    makeFolder(tmp_, 01777, false);
    makeFolder(tmp_ + "/.X11-unix", 01777, false);
    const std::string inner = tmp_ + "/.X11-unix/X" + std::to_string(innerOuterDisplay);
    unlink(inner.c_str());
    const std::string outerSocket = "/tmp/.X11-unix/X" + outer_->name().substr(1);
    if (link(outerSocket.c_str(), inner.c_str()) != 0) {
        std::fprintf(stderr, "the outer server's socket %s is gone\n", outerSocket.c_str());
        return false;
    }
    return true;
}

bool NestedCompositor::start(int idleSeconds) {
    const bool namespaced = wlroots(name_);
    const std::string root = namespaced ? tmp_ : directory_;
    runtime_ = root + "/run";
    makeFolder(runtime_, 0700, namespaced);
    makeFolder(root + "/home", 0755, namespaced);
    socket_ = "tarnive-" + std::to_string(getpid());
    // Inside its namespace the session's folders are under /tmp.
    const std::string seen = namespaced ? "/tmp" : root;
    std::vector<std::string> environment = privateHomeEnvironment(seen + "/home", seen + "/run");
    const std::string outerName = outer_->name();
    if (name_ == "weston") {
        const std::string log = runtime_ + "/weston.log";
        std::vector<std::string> arguments = {"--backend=x11-backend.so", "--use-pixman", "--width=1920",
                                              "--height=1080", "--idle-time=" + std::to_string(idleSeconds),
                                              "--socket=" + socket_, "--log=" + log};
        if (withXwayland_) {
            arguments.push_back("--xwayland");
        }
        compositor_.reset(new Program("/usr/bin/weston", arguments, outerName, environment));
        if (!withXwayland_) {
            return waitUntil([&] { return westonDesktopLit(outer_->display()); }, 20000);
        }
        // Weston picks the Xwayland display itself and says which in its log; its shell's own
        // clients come up first (a window mapped before them may lose the keyboard).
        waitUntil([&] { return !(xwaylandName_ = displayAfter(readFile(log), "listening on display :")).empty(); },
                  20000);
        return !xwaylandName_.empty() && waitUntil([&] { return westonDesktopLit(outer_->display()); }, 20000);
    }
    if (name_ == "mutter" || name_ == "kwin") {
        bus_.reset(new MessageBus());
        if (bus_->address().empty()) {
            return false;
        }
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus_->address());
    }
    if (name_ == "mutter") {
        environment.push_back("MUTTER_DEBUG_DUMMY_MODE_SPECS=1920x1080");
        std::vector<std::string> arguments = {"--wayland", "--nested", "--wayland-display=" + socket_};
        if (!withXwayland_) {
            arguments.push_back("--no-x11");
        }
        compositor_.reset(new Program("/usr/bin/mutter", arguments, outerName, environment));
        if (!withXwayland_) {
            return true;
        }
        waitUntil(
            [&] {
                xwaylandName_ = displayAfter(compositor_->errorOutput(), "Using public X11 display :");
                return !xwaylandName_.empty();
            },
            20000);
        // Its Xwayland takes only clients that bring mutter's own authorization file.
        waitUntil(
            [&] {
                glob_t found = {};
                if (glob((runtime_ + "/.mutter-Xwaylandauth.*").c_str(), 0, nullptr, &found) == 0 &&
                    found.gl_pathc > 0) {
                    xauthority_ = found.gl_pathv[0];
                }
                globfree(&found);
                return !xauthority_.empty();
            },
            10000);
        return !xwaylandName_.empty() && !xauthority_.empty();
    }
    if (name_ == "kwin") {
        // kwin_wayland carries file capabilities, with which it refuses to start as root; a copy
        // of it has none.
        std::string binary = "/usr/bin/kwin_wayland";
        if (getuid() == 0) {
            binary = directory_ + "/kwin_wayland";
            std::error_code error;
            if (!std::filesystem::copy_file("/usr/bin/kwin_wayland", binary, error)) {
                return false;
            }
        }
        const std::string announced = directory_ + "/session";
        // Its size is in logical pixels: at a scale, the output's device size over it.
        const double scale = outputScale_.empty() ? 1.0 : std::atof(outputScale_.c_str());
        std::vector<std::string> arguments = {"--x11-display", outerName, "--width",
                                              std::to_string(static_cast<int>(outputWidth() / scale)), "--height",
                                              std::to_string(static_cast<int>(outputHeight() / scale))};
        if (!outputScale_.empty()) {
            arguments.insert(arguments.end(), {"--scale", outputScale_});
        }
        if (withXwayland_) {
            arguments.push_back("--xwayland");
        }
        const std::string told = withXwayland_ ? "$DISPLAY" : "$WAYLAND_DISPLAY";
        arguments.insert(arguments.end(), {"--socket", socket_, "--no-lockscreen",
                                           "sh -c 'echo " + told + " > " + announced + ".tmp && mv " + announced +
                                               ".tmp " + announced + "'"});
        compositor_.reset(new Program(binary, arguments, outerName, environment));
        if (!withXwayland_) {
            return waitUntil([&] { return !readFile(announced).empty(); }, 20000);
        }
        waitUntil([&] { return !(xwaylandName_ = displayAfter(readFile(announced), ":")).empty(); }, 20000);
        return !xwaylandName_.empty();
    }
    // The session's own script, at /tmp/start.sh inside its namespace.
    const std::string backend = "exec env WLR_BACKENDS=x11 WLR_RENDERER=pixman WLR_X11_OUTPUTS=1 ";
    const std::string announce = withXwayland_ ? announceSession : announceNativeSession;
    if (name_ == "sway") {
        writeFile(tmp_ + "/config", std::string(withXwayland_ ? "xwayland enable\n" : "xwayland disable\n") +
                                        "output * resolution " + std::to_string(outputWidth()) + "x" +
                                        std::to_string(outputHeight()) + " position 0 0" +
                                        (outputScale_.empty() ? std::string() : " scale " + outputScale_) + "\n"
                                        "exec sh -c '" +
                                        announce + "'\n");
        writeFile(tmp_ + "/start.sh", backend + "sway -c /tmp/config\n");
    } else if (name_ == "cage") {
        // Cage ends with its one application: that one stays until cage is gone.
        writeFile(tmp_ + "/start.sh", backend + "cage -- sh -c '" + announce +
                                          "; while kill -0 $PPID 2>/dev/null; do sleep 0.5; done'\n");
    } else {
        unavailable_ = "no such compositor in the table: " + name_;
        return false;
    }
    char lock[16];
    std::snprintf(lock, sizeof lock, "%10d\n", static_cast<int>(getpid()));
    writeFile(tmp_ + "/.X" + std::to_string(innerOuterDisplay) + "-lock", lock);
    environment.push_back("DISPLAY=:" + std::to_string(innerOuterDisplay));
    compositor_.reset(new Program("/usr/bin/unshare",
                                  {"--mount", "--net", "--propagation", "private", "/bin/sh", "-c",
                                   namespacedCommand(tmp_, "/bin/sh /tmp/start.sh")},
                                  outerName, environment));
    std::string announced;
    waitUntil([&] { return !(announced = readFile(tmp_ + "/session")).empty(); }, 20000);
    std::istringstream words(announced);
    std::string insideName;
    if (!withXwayland_) {
        words >> socket_;
        resizeCageOutput();
        return !socket_.empty();
    }
    words >> insideName >> socket_;
    const int number = insideName.size() > 1 ? reserveHostDisplay(&hostDisplayReservation_) : -1;
    if (number < 0) {
        return false;
    }
    hostDisplayLink_ = "/tmp/.X11-unix/X" + std::to_string(number);
    // Whatever is left under that name is stale: no server holds the number's abstract socket.
    unlink(hostDisplayLink_.c_str());
    if (symlink((tmp_ + "/.X11-unix/X" + insideName.substr(1)).c_str(), hostDisplayLink_.c_str()) != 0) {
        hostDisplayLink_.clear();
        return false;
    }
    xwaylandName_ = ":" + std::to_string(number);
    resizeCageOutput();
    return !xwaylandName_.empty() && !socket_.empty();
}

void NestedCompositor::resizeCageOutput() {
    if (name_ == "cage") {
        // Cage's output follows the size of its window on the outer server (1024x768 at first).
        Display* seat = outer_->display();
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(seat, DefaultRootWindow(seat), &root, &parent, &children, &count) && count > 0) {
            XResizeWindow(seat, children[count - 1], 1920, 1080);
            XSync(seat, False);
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
}

int NestedCompositor::outputWidth() const { return tallOutput(outputScale_) ? 2000 : 1920; }

int NestedCompositor::outputHeight() const { return tallOutput(outputScale_) ? 1500 : 1080; }

std::string NestedCompositor::log() const {
    std::string text = compositor_ != nullptr ? compositor_->errorOutput() : std::string();
    if (name_ == "weston") {
        text += readFile(runtime_ + "/weston.log");
    }
    return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
}

std::vector<std::string> NestedCompositor::waylandClientEnvironment() const {
    std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + runtime_, "WAYLAND_DISPLAY=" + socket_};
    if (bus_ != nullptr) {
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus_->address());
    }
    return environment;
}

std::vector<std::string> NestedCompositor::clientEnvironment() const {
    std::vector<std::string> environment;
    if (!xauthority_.empty()) {
        environment.push_back("XAUTHORITY=" + xauthority_);
    }
    if (bus_ != nullptr) {
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus_->address());
    }
    return environment;
}

bool NestedCompositor::xwaylandHasPointerAt(int x, int y) const {
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(xwayland_, DefaultRootWindow(xwayland_), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask);
    return rootX == x && rootY == y;
}

bool NestedCompositor::enterAt(int x, int y) {
    Display* seat = outer_->display();
    const auto arrived = [&] { return xwaylandHasPointerAt(x, y); };
    for (int attempt = 0; attempt < 3; ++attempt) {
        movePointer(seat, outsideX, outsideY);
        movePointer(seat, x - 1, y);
        // mutter's nested backend follows the pointer only once it has seen a relative motion.
        XTestFakeRelativeMotionEvent(seat, 1, 0, CurrentTime);
        XSync(seat, False);
        if (waitUntil(arrived, 3000)) {
            return true;
        }
    }
    return false;
}

void NestedCompositor::startTerminal() {
    std::vector<std::string> environment = privateHomeEnvironment(directory_ + "/terminal/home", runtime_);
    makeFolder(directory_ + "/terminal", 0755, false);
    environment.push_back("WAYLAND_DISPLAY=" + socket_);
    terminal_.reset(new Program("/usr/bin/weston-terminal", terminalArguments_, "", environment));
}

bool NestedCompositor::startTerminalAndWaitUntilShown() {
    // The compositor's output as the seat's screen shows it, sampled on a grid fine enough to meet
    // the terminal's title bar wherever it is put: its inside is as black as kwin's background,
    // and a coarser grid could fall between its edges.
    const auto sample = [&] {
        std::vector<unsigned char> grid;
        for (int row = 0; row < 1080; row += 10) {
            const std::vector<unsigned char> line = readScreen(outer_->display(), Geometry{0, row, 1920, 1});
            for (size_t at = 0; at < line.size(); at += 3 * 8) {
                grid.push_back(line[at]);
                grid.push_back(line[at + 1]);
                grid.push_back(line[at + 2]);
            }
        }
        return grid;
    };
    const std::vector<unsigned char> before = sample();
    // On two loaded cores a terminal now and then never shows (it ends before its first
    // surface): one that has ended is started again, and what it said is kept for the report.
    for (int attempt = 0; attempt < 3; ++attempt) {
        startTerminal();
        if (waitUntil([&] { return sample() != before || !terminal_->running(); }, 20000) && sample() != before) {
            // Its first picture may come before the compositor has finished mapping it and given
            // it the focus: a window started now could have the focus taken from it. So wait,
            // for at most 3 s, until the screen has not changed for half a second.
            std::vector<unsigned char> last = sample();
            auto since = std::chrono::steady_clock::now();
            waitUntil(
                [&] {
                    std::vector<unsigned char> now = sample();
                    if (now != last) {
                        last.swap(now);
                        since = std::chrono::steady_clock::now();
                    }
                    return std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(500);
                },
                3000);
            return true;
        }
        std::fprintf(stderr, "weston-terminal (try %d) %s: %s\n", attempt + 1,
                     terminal_->running() ? "is not shown" : "ended", terminal_->errorOutput().c_str());
    }
    return false;
}

bool NestedCompositor::startRecordingTerminalAndWaitUntilShown(const std::string& file) {
    const std::string shell = directory_ + "/recording-shell";
    if (!writeFile(shell, "#!/bin/sh\nstty raw -echo\nexec cat > '" + file + "'\n") || chmod(shell.c_str(), 0755) != 0) {
        return false;
    }
    terminalArguments_ = {"--shell=" + shell};
    return startTerminalAndWaitUntilShown();
}

void NestedCompositor::stopTerminal() { terminal_.reset(); }

bool NestedCompositor::terminalRunning() { return terminal_ != nullptr && terminal_->running(); }

void NestedCompositor::killCompositor() {
    // Our own connection goes first: Xlib ends a process whose server vanishes under it.
    if (xwayland_ != nullptr) {
        XCloseDisplay(xwayland_);
        xwayland_ = nullptr;
    }
    if (compositor_ != nullptr && compositor_->running()) {
        kill(compositor_->pid(), SIGKILL);
    }
}
