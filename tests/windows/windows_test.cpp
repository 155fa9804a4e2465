// The Windows build as a person runs it: tarnive.exe under wine on a private X server, driven
// through XTest and read back from the server, against the frames tarnive-capture.exe renders
// under the same wine.
// GoogleTest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "tests/e2e/x_session.h"

namespace {

const int frameBytes = 230400;
const int spinValues = 361;

const Geometry centredAtScale3 = {480, 180, 960, 720};
const Geometry centredAtScale1 = {800, 420, 320, 240};

std::string windowsBuild() { return TARNIVE_WINDOWS_BUILD; }
std::string programExe() { return windowsBuild() + "/tarnive.exe"; }
std::string captureExe() { return windowsBuild() + "/tarnive-capture.exe"; }

// The full path of a program found on PATH, or empty.
std::string onPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::string directories = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= directories.size()) {
        size_t end = directories.find(':', start);
        if (end == std::string::npos) {
            end = directories.size();
        }
        const std::string candidate = directories.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return "";
}

std::string temporaryDirectory(const char* prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return mkdtemp(buffer.data()) != nullptr ? std::string(buffer.data()) : std::string();
}

// The frames of a --frames file, in pass order.
std::vector<std::string> readFrames(const std::string& path) {
    std::vector<std::string> frames;
    std::ifstream in(path, std::ios::binary);
    std::string frame(frameBytes, '\0');
    while (in.read(&frame[0], frameBytes)) {
        frames.push_back(frame);
    }
    return frames;
}

// A wine prefix of its own in a temporary folder, booted, with crash dialogs off so that a crash
// ends the program at once. Its wine server is ended with `wineserver -k` and the folder removed.
class WinePrefix {
public:
    explicit WinePrefix(const std::string& displayName) : displayName_(displayName) {
        wine_ = onPath("wine");
        wineserver_ = onPath("wineserver");
        if (wine_.empty() || wineserver_.empty()) {
            error_ = "wine and wineserver are not on PATH (Debian: wine wine64)";
            return;
        }
        path_ = temporaryDirectory("tarnive-wine");
        if (path_.empty()) {
            error_ = "could not make a folder for the wine prefix";
            return;
        }
        // Every wine process the test starts inherits these.
        setenv("WINEPREFIX", path_.c_str(), 1);
        setenv("WINEDEBUG", "-all", 1);
        // No installer prompts for the .NET and HTML engines, which a fresh prefix would offer.
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
        if (!runToEnd({"wineboot", "--init"}, 180000)) {
            return;
        }
        runToEnd({"reg", "add", "HKCU\\Software\\Wine\\WineDbg", "/v", "ShowCrashDialog", "/t", "REG_DWORD", "/d", "0",
                  "/f"},
                 60000);
    }

    ~WinePrefix() {
        if (path_.empty()) {
            return;
        }
        if (!wineserver_.empty()) {
            Program end(wineserver_, {"-k"}, displayName_);
            end.waitForExit(30000);
        }
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    const std::string& error() const { return error_; }

    // A Windows program (or one of wine's own, by name) started under this prefix.
    std::unique_ptr<Program> start(const std::string& program, const std::vector<std::string>& arguments) const {
        std::vector<std::string> all = {program};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return std::make_unique<Program>(wine_, all, displayName_);
    }

    // Runs it and waits; on failure error() says what went wrong.
    bool runToEnd(const std::vector<std::string>& command, int timeoutMilliseconds) {
        std::unique_ptr<Program> program = start(command[0], {command.begin() + 1, command.end()});
        if (!program->waitForExit(timeoutMilliseconds)) {
            error_ = "wine " + command[0] + " did not finish in time";
            return false;
        }
        if (program->exitStatus() != 0) {
            error_ = "wine " + command[0] + " failed with status " + std::to_string(program->exitStatus()) + ": " +
                     program->errorOutput();
            return false;
        }
        return true;
    }

private:
    std::string displayName_;
    std::string wine_;
    std::string wineserver_;
    std::string path_;
    std::string error_;
};

// One capture run: the pointer still at (x, y), the given keys held, one frame per spin value.
struct CaptureRun {
    int pointerX;
    int pointerY;
    std::vector<std::string> keys;
    int passes;
    const char* description;
};

const CaptureRun atScale3 = {700, 400, {}, spinValues, "pointer at 700,400"};
// F1 held in the first pass only: every later pass is at scale 1.
const CaptureRun afterF1 = {900, 500, {"F1@1"}, spinValues + 1, "pointer at 900,500, F1 held in pass 1"};

std::vector<std::string> captureArguments(const CaptureRun& run, const std::string& framesPath) {
    std::vector<std::string> arguments = {"--pointer", std::to_string(run.pointerX) + "," + std::to_string(run.pointerY),
                                          "--passes", std::to_string(run.passes), "--frames", framesPath};
    for (const std::string& key : run.keys) {
        arguments.push_back("--key");
        arguments.push_back(key);
    }
    return arguments;
}

// The frames of the run's last spinValues passes (those at the run's final scale).
std::vector<std::string> lastFrames(std::vector<std::string> frames, int passes, std::string* error) {
    if (static_cast<int>(frames.size()) != passes) {
        *error = "the capture tool wrote " + std::to_string(frames.size()) + " frames for " + std::to_string(passes) +
                 " passes";
        return {};
    }
    frames.erase(frames.begin(), frames.end() - spinValues);
    return frames;
}

class WindowsBuild : public ::testing::Test {
protected:
    struct Shared {
        std::unique_ptr<XServer> server;
        std::unique_ptr<WinePrefix> wine;
        std::string error;
        std::vector<std::string> framesAtScale3;
        std::vector<std::string> framesAfterF1;
    };
    static Shared* shared;

    static void SetUpTestSuite() {
        shared = new Shared;
        for (const std::string& exe : {programExe(), captureExe()}) {
            if (access(exe.c_str(), R_OK) != 0) {
                shared->error = exe + " is missing: build it with ./scripts/build-windows.sh";
                return;
            }
        }
        shared->server = std::make_unique<XServer>();
        if (shared->server->display() == nullptr) {
            shared->error = "no private X server (Debian: xvfb)";
            return;
        }
        shared->wine = std::make_unique<WinePrefix>(shared->server->name());
        if (!shared->wine->error().empty()) {
            shared->error = shared->wine->error();
            return;
        }
        const std::string folder = temporaryDirectory("tarnive-windows-frames");
        const struct {
            const CaptureRun* run;
            std::vector<std::string>* frames;
        } runs[] = {{&atScale3, &shared->framesAtScale3}, {&afterF1, &shared->framesAfterF1}};
        for (const auto& entry : runs) {
            if (!captureBothWays(*entry.run, folder, entry.frames)) {
                break;
            }
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Runs tarnive-capture.exe under wine and the Linux tarnive-capture for the same run, keeps the
    // Windows tool's frames at the run's final scale, and reports how many frames the two share.
    static bool captureBothWays(const CaptureRun& run, const std::string& folder, std::vector<std::string>* kept) {
        const std::string windowsPath = folder + "/windows.raw";
        const std::string linuxPath = folder + "/linux.raw";
        // Wine reaches the host's files through drive Z:.
        std::vector<std::string> windowsCapture = captureArguments(run, "Z:" + windowsPath);
        windowsCapture.insert(windowsCapture.begin(), captureExe());
        if (!shared->wine->runToEnd(windowsCapture, 120000)) {
            shared->error = shared->wine->error();
            return false;
        }
        Program linuxCapture(TARNIVE_CAPTURE, captureArguments(run, linuxPath), "");
        const bool linuxRan = linuxCapture.waitForExit(120000) && linuxCapture.exitStatus() == 0;
        const std::vector<std::string> fromWindows = readFrames(windowsPath);
        const std::vector<std::string> fromLinux = readFrames(linuxPath);
        int equal = 0;
        for (size_t frame = 0; frame < fromWindows.size() && frame < fromLinux.size(); ++frame) {
            equal += fromWindows[frame] == fromLinux[frame] ? 1 : 0;
        }
        // Information only: the two C libraries' trigonometry may differ in the last bit.
        std::printf("[ info ] %s: %d of %zu frames of tarnive-capture.exe equal the Linux tarnive-capture's byte for "
                    "byte%s\n",
                    run.description, equal, fromWindows.size(), linuxRan ? "" : " (the Linux tool did not finish)");
        std::fflush(stdout);
        *kept = lastFrames(fromWindows, run.passes, &shared->error);
        return shared->error.empty();
    }

    static void TearDownTestSuite() {
        // The prefix's wine server ends while the X server is still there.
        delete shared;
        shared = nullptr;
    }

    void SetUp() override {
        if (!shared->error.empty()) {
            GTEST_FAIL() << shared->error;
        }
    }

    static Display* display() { return shared->server->display(); }
};

WindowsBuild::Shared* WindowsBuild::shared = nullptr;

// Reads the window's area from the server until it shows one of `frames`, zoomed by `scale`.
::testing::AssertionResult showsOneOf(Display* display, const Geometry& area, int scale,
                                      const std::vector<std::string>& frames) {
    const std::unordered_set<std::string> known(frames.begin(), frames.end());
    std::string frame;
    bool zoomed = false;
    // The first transfer may still be on its way when the window is mapped.
    const bool found = waitUntil(
        [&] {
            zoomed = frameFromWindow(readScreen(display, area), scale, &frame);
            return zoomed && known.count(frame) != 0;
        },
        10000);
    if (found) {
        return ::testing::AssertionSuccess();
    }
    if (!zoomed) {
        return ::testing::AssertionFailure() << "the window is not a " << scale << "x zoom of a 320x240 frame";
    }
    int fewest = frameBytes;
    for (const std::string& candidate : frames) {
        int differing = 0;
        for (int byte = 0; byte < frameBytes; byte += 3) {
            differing += std::memcmp(&candidate[byte], &frame[byte], 3) != 0 ? 1 : 0;
        }
        fewest = std::min(fewest, differing);
    }
    return ::testing::AssertionFailure() << "the window shows no frame that tarnive-capture.exe rendered; the closest "
                                         << "differs in " << fewest << " of 76800 pixels";
}

// The names of the windows mapped on the screen, for a failure message.
std::string mappedWindowNames(Display* display) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::string names;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return names;
    }
    for (unsigned int index = 0; index < count; ++index) {
        XWindowAttributes attributes;
        char* name = nullptr;
        if (XGetWindowAttributes(display, children[index], &attributes) && attributes.map_state == IsViewable &&
            XFetchName(display, children[index], &name) && name != nullptr) {
            names += std::string(names.empty() ? "" : ", ") + "\"" + name + "\"";
            XFree(name);
        }
    }
    XFree(children);
    return names;
}

// What the server shows of the program, for a failure message.
std::string describeProgram(Display* display, Program& program) {
    std::string text;
    const Window window = findWindowNamed(display, "Tarnive");
    if (window == 0) {
        text = "no window named Tarnive";
    } else {
        const Geometry at = rootGeometry(display, window);
        text = "Tarnive at " + std::to_string(at.x) + "," + std::to_string(at.y) + " " + std::to_string(at.width) + "x" +
               std::to_string(at.height);
    }
    text += "; mapped windows: " + mappedWindowNames(display);
    text += program.running() ? "; the program runs" : "; the program ended with " + std::to_string(program.exitStatus());
    return text + "; " + program.errorOutput();
}

void endWithEscape(Display* display, Program& program) {
    holdKey(display, "Escape", 300);
    ASSERT_TRUE(program.waitForExit(20000)) << "Escape held did not end the program";
    EXPECT_EQ(program.exitStatus(), 0) << program.errorOutput();
}

// The DLLs a Windows program imports, in upper case, as the cross toolchain's objdump lists them.
std::vector<std::string> importedDlls(const std::string& exe) {
    std::vector<std::string> dlls;
    const std::string command = "x86_64-w64-mingw32-objdump -p '" + exe + "' 2>/dev/null";
    FILE* listing = popen(command.c_str(), "r");
    if (listing == nullptr) {
        return dlls;
    }
    char line[512];
    const std::string marker = "DLL Name: ";
    while (std::fgets(line, sizeof line, listing) != nullptr) {
        std::string text = line;
        const size_t at = text.find(marker);
        if (at == std::string::npos) {
            continue;
        }
        text = text.substr(at + marker.size());
        text.erase(text.find_last_not_of(" \r\n") + 1);
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        dlls.push_back(text);
    }
    pclose(listing);
    std::sort(dlls.begin(), dlls.end());
    return dlls;
}

}  // namespace

TEST(WindowsPrograms, NeedNoDllBeyondTheSystemsOwnAndTheCRuntime) {
    for (const std::string& exe : {programExe(), captureExe()}) {
        ASSERT_EQ(access(exe.c_str(), R_OK), 0) << exe << " is missing: build it with ./scripts/build-windows.sh";
    }
    const std::vector<std::string> program = {"GDI32.DLL",  "GLU32.DLL",  "KERNEL32.DLL",
                                              "MSVCRT.DLL", "OPENGL32.DLL", "USER32.DLL"};
    EXPECT_EQ(importedDlls(programExe()), program);
    const std::vector<std::string> capture = {"KERNEL32.DLL", "MSVCRT.DLL"};
    EXPECT_EQ(importedDlls(captureExe()), capture);
}

TEST_F(WindowsBuild, OpensItsWindowCentredAtScale3AndShowsACapturedFrame) {
    movePointer(display(), atScale3.pointerX, atScale3.pointerY);
    std::unique_ptr<Program> program = shared->wine->start(programExe(), {});

    ASSERT_TRUE(waitForWindowAt(display(), "Tarnive", centredAtScale3, 60000)) << describeProgram(display(), *program);
    EXPECT_TRUE(showsOneOf(display(), centredAtScale3, 3, shared->framesAtScale3));
    endWithEscape(display(), *program);
}

TEST_F(WindowsBuild, F1HeldRebuildsTheWindowAtScale1CentredOnTheScreen) {
    // Over both the scale-3 and the scale-1 window, so that keys reach the program throughout.
    movePointer(display(), afterF1.pointerX, afterF1.pointerY);
    std::unique_ptr<Program> program = shared->wine->start(programExe(), {});
    ASSERT_TRUE(waitForWindowAt(display(), "Tarnive", centredAtScale3, 60000)) << describeProgram(display(), *program);

    holdKey(display(), "F1", 300);
    ASSERT_TRUE(waitForWindowAt(display(), "Tarnive", centredAtScale1, 20000)) << describeProgram(display(), *program);
    EXPECT_TRUE(showsOneOf(display(), centredAtScale1, 1, shared->framesAfterF1));
    endWithEscape(display(), *program);
}
