// The capture tool's outputs: written whole or not at all, and every one that fails reported.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <gif_lib.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/scenario/capture_run.h"
#include "tests/scenario/gif_reading.h"
#include "tests/scenario/pipe_reading.h"

namespace {

const size_t frameBytes = 230400;

// A folder of the test's own, removed with everything in it.
struct Folder {
    std::string path;
    explicit Folder(const std::string& name) : path(scratchPath(name)) { std::filesystem::create_directories(path); }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            found.push_back(entry.path().filename().string());
        }
        return found;
    }
};

// A character device like the system's (1,3 is the null device, 1,7 the full one), made in our own
// folder so that no test writes at a node of /dev; where nodes cannot be made, the system's own.
std::string deviceLike(const Folder& folder, const char* name, unsigned minor, const char* systemPath) {
    const std::string path = folder.path + "/" + name;
    return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0 ? path : systemPath;
}

bool isCharacterDevice(const std::string& path, unsigned minor) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode) && major(status.st_rdev) == 1 &&
           minor(status.st_rdev) == minor;
}

// Another output of the same run that must still be written whole: the frames for a --raw run,
// the last frame for any other.
struct Companion {
    std::string option;
    size_t size;
};

Companion companionOf(const std::string& option, int passes) {
    return option == "--raw" ? Companion{"--frames", frameBytes * passes} : Companion{"--raw", frameBytes};
}

const char* const outputOptions[] = {"--png", "--raw", "--frames", "--gif"};

TEST(CaptureOutputs, ReportEachOutputThatCannotBeWrittenAndStillWriteTheOthers) {
    Folder folder("unwritable");
    const struct {
        std::string target;
        int error;
    } targets[] = {
        {folder.path + "/no-such-folder/out", ENOENT},
        {folder.path, EISDIR},
        {deviceLike(folder, "full", 7, "/dev/full"), ENOSPC},
    };
    for (const auto& target : targets) {
        for (const std::string option : outputOptions) {
            const Companion companion = companionOf(option, 2);
            const std::string good = scratchPath("companion");
            const std::string arguments = "--passes 2 " + option + " " + target.target + " " + companion.option + " " + good;
            const ToolRun run = capture(arguments);
            EXPECT_EQ(run.status, 1) << arguments;
            EXPECT_EQ(run.out, "") << arguments;
            EXPECT_EQ(run.err, "tarnive-capture: cannot write " + target.target + ": " + std::strerror(target.error) + "\n")
                << arguments;
            EXPECT_EQ(readFile(good).size(), companion.size) << arguments;
            std::remove(good.c_str());
        }
    }
    // Nothing was left in the folder but the device, whatever failed.
    const std::vector<std::string> left = folder.names();
    EXPECT_LE(left.size(), 1u);
    if (!left.empty()) {
        EXPECT_EQ(left[0], "full");
        EXPECT_TRUE(isCharacterDevice(folder.path + "/full", 7));
    }
}

TEST(CaptureOutputs, LeaveAnEarlierFileWholeWhenTheNewOneFailsPartWay) {
    // A file-size limit of one 512-byte block makes every write past it fail (File too large,
    // the signal ignored), well inside each output, while the tool's few lines on stdout and
    // stderr fit.
    const std::string limited = "ulimit -f 1; trap '' XFSZ; exec ";
    const std::string earlier(300, 'e');
    for (const std::string option : outputOptions) {
        Folder folder("part-way");
        const std::string target = folder.path + "/out";
        std::ofstream(target, std::ios::binary) << earlier;
        const ToolRun run = capture("--passes 2 " + option + " " + target, limited);
        EXPECT_EQ(run.status, 1) << option;
        EXPECT_EQ(run.err, "tarnive-capture: cannot write " + target + ": " + std::strerror(EFBIG) + "\n") << option;
        EXPECT_EQ(readFile(target), earlier) << option;
        EXPECT_EQ(folder.names(), std::vector<std::string>{"out"}) << option << ": the temporary file is left";
    }
}

TEST(CaptureOutputs, ReplaceAnEarlierFileWholly) {
    Folder folder("replaced");
    const std::string target = folder.path + "/frame.raw";
    std::ofstream(target, std::ios::binary) << std::string(frameBytes + 1000, 'e');
    const ToolRun run = capture("--passes 1 --raw " + target);
    EXPECT_EQ(run.status, 0);
    const std::string frame = readFile(target);
    EXPECT_EQ(frame.size(), frameBytes);
    EXPECT_EQ(frame.find('e'), std::string::npos);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"frame.raw"});
}

TEST(CaptureOutputs, WriteADeviceInPlaceAndLeaveItADevice) {
    Folder folder("device");
    const std::string null = deviceLike(folder, "null", 3, "/dev/null");
    for (const std::string option : outputOptions) {
        const ToolRun run = capture("--passes 2 " + option + " " + null);
        EXPECT_EQ(run.status, 0) << option;
        EXPECT_EQ(run.err, "") << option;
        EXPECT_TRUE(isCharacterDevice(null, 3)) << option;
    }
    const std::vector<std::string> left = folder.names();
    EXPECT_TRUE(left.empty() || left == std::vector<std::string>{"null"});
}

// What a reader at the other end of a pipe gets from one run.
std::string throughPipe(const std::string& option, int passes, int* status) {
    Folder folder("pipe");
    const std::string pipe = folder.path + "/pipe";
    if (mkfifo(pipe.c_str(), 0600) != 0) {
        ADD_FAILURE() << "mkfifo: " << std::strerror(errno);
        return "";
    }
    ToolRun run;
    const std::string received = readPipeWhile(
        pipe, [&] { run = capture("--passes " + std::to_string(passes) + " " + option + " " + pipe); });
    struct stat pipeStatus;
    EXPECT_TRUE(lstat(pipe.c_str(), &pipeStatus) == 0 && S_ISFIFO(pipeStatus.st_mode)) << option;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"pipe"}) << option;
    EXPECT_EQ(run.err, "") << option;
    *status = run.status;
    return received;
}

TEST(CaptureOutputs, WriteAPipeInPlace) {
    int status = -1;
    EXPECT_EQ(throughPipe("--raw", 2, &status).size(), frameBytes);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(throughPipe("--frames", 3, &status).size(), 3 * frameBytes);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(throughPipe("--gif", 2, &status).substr(0, 6), "GIF89a");
    EXPECT_EQ(status, 0);
    Picture picture;
    EXPECT_TRUE(decodePng(throughPipe("--png", 2, &status), picture));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(picture.width, 960u);
}

TEST(CaptureOutputs, WriteStandardOutputInPlace) {
    // Standard output is a regular file here, reached through the /dev/stdout link.
    const ToolRun run = capture("--passes 1 --raw /dev/stdout");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.size(), frameBytes);
    struct stat status;
    EXPECT_TRUE(lstat("/dev/stdout", &status) == 0 && S_ISLNK(status.st_mode));
}

TEST(CaptureOutputs, ReportStandardOutputThatCannotBeWritten) {
    // The message boxes' lines go to a full device.
    Folder folder("full-stdout");
    const std::string full = deviceLike(folder, "full", 7, "/dev/full");
    const std::string err = folder.path + "/stderr";
    const std::string command = std::string(TARNIVE_CAPTURE) + " --fail CreateWindowExA --passes 1 >" + full + " 2>" + err;
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
    EXPECT_EQ(readFile(err), std::string("tarnive-capture: cannot write standard output: ") + std::strerror(ENOSPC) + "\n");
}

// The unprivileged user of a Debian system (nobody, group nogroup), for runs that root's right to
// write anything would hide.
const uid_t unprivileged = 65534;

// A folder every user may reach: the test's temporary folder where each folder above it lets
// others through, else /tmp.
std::string reachableBase() {
    const std::filesystem::path base = std::filesystem::absolute(::testing::TempDir());
    for (std::filesystem::path at = base; !at.empty(); at = at.parent_path()) {
        struct stat status;
        if (stat(at.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) {
            return "/tmp/";
        }
        if (at == at.root_path()) {
            break;
        }
    }
    return base.string() + "/";
}

// A folder of the test's own that the user may write, holding nothing else.
struct SharedFolder {
    std::string path;
    explicit SharedFolder(const std::string& name)
        : path(reachableBase() + "tarnive-capture-test-" + std::to_string(getpid()) + "-" + name) {
        std::filesystem::create_directories(path);
        chmod(path.c_str(), 0777);
    }
    ~SharedFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The tool where the user may run it: a copy in a folder of its own for another user, since the
// build folder may lie in a home folder closed to others.
std::string toolFor(uid_t user, const SharedFolder& folder) {
    if (user == geteuid()) {
        return TARNIVE_CAPTURE;
    }
    const std::string copy = folder.path + "/tarnive-capture";
    std::filesystem::copy_file(TARNIVE_CAPTURE, copy, std::filesystem::copy_options::overwrite_existing);
    chmod(copy.c_str(), 0755);
    return copy;
}

struct Launch {
    std::vector<std::string> arguments;  // the program first, found through PATH
    uid_t user;                          // the test's own, or another it becomes in the child
    std::string out;                     // files for standard output and error
    std::string err;
    int ignored = 0;                     // a signal the program starts ignoring, or 0
    std::vector<std::string> environment = {};  // entries added to the test's
};

// Starts the program: the ending signals at their defaults (but the ignored one) and unblocked.
// Everything the child needs is made before the fork.
pid_t start(const Launch& launch) {
    std::vector<char*> argv;
    for (const std::string& word : launch.arguments) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<std::string> entries(launch.environment);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        entries.push_back(*entry);
    }
    std::vector<char*> envp;
    for (const std::string& entry : entries) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);
    const bool becomeUser = launch.user != geteuid();
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    const int out = open(launch.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = open(launch.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
        _exit(126);
    }
    if (becomeUser && (setgroups(0, nullptr) != 0 || setgid(launch.user) != 0 || setuid(launch.user) != 0)) {
        _exit(126);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int signalNumber : {SIGHUP, SIGINT, SIGTERM}) {
        signal(signalNumber, signalNumber == launch.ignored ? SIG_IGN : SIG_DFL);
    }
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
}

int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// A whole run: the exit status (-1 for one ended by a signal) and what it printed.
ToolRun runAs(uid_t user, const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) {
    Launch launch{arguments, user, scratchPath("run-out"), scratchPath("run-err"), 0, environment};
    const int status = waitFor(start(launch));
    ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(launch.out), readFile(launch.err)};
    std::remove(launch.out.c_str());
    std::remove(launch.err.c_str());
    return run;
}

std::string earlierBytes() { return std::string(300, 'e'); }

TEST(CaptureOutputs, ReplaceOnlyAFileTheUserCouldOpenForWritingAndKeepItsMode) {
    const bool root = geteuid() == 0;
    const uid_t user = root ? unprivileged : geteuid();
    // The earlier file's owner: the user who runs the tool, or another (root).
    const struct {
        const char* what;
        bool runAsRoot;
        bool userOwns;
        mode_t mode;
        bool replaced;
        bool ownerKept;
    } cases[] = {
        {"the user's own read-only file", false, true, 0444, false, true},
        {"another's file the user may only read", false, false, 0644, false, true},
        {"another's read-only file", false, false, 0444, false, true},
        {"the user's own file, for the group to read", false, true, 0640, true, true},
        // The file becomes the user's, as the user may give a file to nobody else.
        {"another's file anyone may write", false, false, 0666, true, false},
        // Root may write anything, as cp does, and keeps the owner.
        {"another's read-only file, by root", true, true, 0444, true, true},
        {"root's own program", true, false, 0751, true, true},
    };
    for (const auto& entry : cases) {
        if (!root && (entry.runAsRoot || !entry.userOwns)) {
            std::printf("[ info ] not as root: skipping %s\n", entry.what);
            continue;
        }
        const uid_t runner = entry.runAsRoot ? 0 : user;
        const uid_t owner = entry.userOwns ? user : 0;
        SharedFolder bin("bin");
        const std::string tool = toolFor(runner, bin);
        for (const std::string option : outputOptions) {
            SharedFolder folder("permissions");
            const std::string target = folder.path + "/out";
            std::ofstream(target, std::ios::binary) << earlierBytes();
            ASSERT_EQ(chown(target.c_str(), owner, owner), 0) << std::strerror(errno);
            ASSERT_EQ(chmod(target.c_str(), entry.mode), 0);
            const ToolRun run = runAs(runner, {tool, "--passes", "2", option, target});
            struct stat status;
            ASSERT_EQ(lstat(target.c_str(), &status), 0) << entry.what << " " << option;
            EXPECT_EQ(status.st_mode & 07777, entry.mode) << entry.what << " " << option;
            if (entry.ownerKept) {
                EXPECT_EQ(status.st_uid, owner) << entry.what << " " << option;
                EXPECT_EQ(status.st_gid, owner) << entry.what << " " << option;
            }
            if (entry.replaced) {
                EXPECT_EQ(run.status, 0) << entry.what << " " << option;
                EXPECT_EQ(run.err, "") << entry.what << " " << option;
                EXPECT_NE(readFile(target), earlierBytes()) << entry.what << " " << option;
            } else {
                EXPECT_EQ(run.status, 1) << entry.what << " " << option;
                EXPECT_EQ(run.err, "tarnive-capture: cannot write " + target + ": " + std::strerror(EACCES) + "\n")
                    << entry.what << " " << option;
                EXPECT_EQ(readFile(target), earlierBytes()) << entry.what << " " << option;
            }
            EXPECT_EQ(std::filesystem::directory_iterator(folder.path)->path().filename(), "out");
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1) << entry.what << " " << option;
        }
    }
}

// The names in the folder that end in ".tmp", with their sizes.
std::map<std::string, uintmax_t> temporaryFiles(const Folder& folder) {
    std::map<std::string, uintmax_t> found;
    for (const std::string& name : folder.names()) {
        std::error_code error;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) {
            found[name] = std::filesystem::file_size(folder.path + "/" + name, error);
        }
    }
    return found;
}

// Until both outputs have their temporary files and frames are going into the animation's.
bool waitForFramesGoingIn(const Folder& folder, pid_t pid) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until && waitpid(pid, nullptr, WNOHANG) == 0) {
        const std::map<std::string, uintmax_t> found = temporaryFiles(folder);
        if (found.size() == 2 && found.begin()->second > 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(CaptureOutputs, AnEndingSignalRemovesTheTemporaryFilesAndEndsTheToolAsItSays) {
    // Each run would take hours; the signal comes once frames are being written. SIGINT, the one
    // the run starts ignoring (a background job of a script, nohup), stays ignored.
    const struct {
        int signalNumber;
        int ignored;
        int endedBy;
    } cases[] = {{SIGTERM, 0, SIGTERM}, {SIGINT, 0, SIGINT}, {SIGHUP, 0, SIGHUP}, {SIGINT, SIGINT, SIGTERM}};
    for (const auto& entry : cases) {
        Folder folder("signal");
        const std::string animation = folder.path + "/animation.gif";
        const std::string frames = folder.path + "/frames.raw";
        std::ofstream(animation, std::ios::binary) << earlierBytes();
        std::ofstream(frames, std::ios::binary) << earlierBytes();
        const Launch launch{{TARNIVE_CAPTURE, "--passes", "100000", "--gif", animation, "--frames", frames},
                            geteuid(), scratchPath("signal-out"), scratchPath("signal-err"), entry.ignored};
        const pid_t pid = start(launch);
        const bool going = waitForFramesGoingIn(folder, pid);
        EXPECT_TRUE(going) << strsignal(entry.signalNumber) << ": " << readFile(launch.err);
        kill(pid, going ? entry.signalNumber : SIGKILL);
        // Pending together, the lower-numbered SIGINT would come first: a run that did not ignore
        // it would end by it.
        if (entry.ignored != 0) {
            kill(pid, SIGTERM);
        }
        const int status = waitFor(pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == entry.endedBy)
            << strsignal(entry.signalNumber) << ": status " << status;
        EXPECT_EQ(folder.names().size(), 2u) << strsignal(entry.signalNumber) << ": a temporary file is left";
        EXPECT_EQ(readFile(animation), earlierBytes()) << strsignal(entry.signalNumber);
        EXPECT_EQ(readFile(frames), earlierBytes()) << strsignal(entry.signalNumber);
        std::remove(launch.out.c_str());
        std::remove(launch.err.c_str());
    }
}

// One traced system call: its name, the quoted strings and the paths of descriptors among its
// arguments (as strace -y shows them), and its result.
struct TracedCall {
    std::string name;
    std::vector<std::string> strings;
    std::vector<std::string> descriptorPaths;
    long result;
};

// The pieces between each opening and the next closing character, in order.
std::vector<std::string> enclosed(const std::string& text, char opening, char closing) {
    std::vector<std::string> pieces;
    for (size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at)) {
        const size_t end = text.find(closing, at + 1);
        if (end == std::string::npos) {
            break;
        }
        pieces.push_back(text.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return pieces;
}

// strace -f lines: "PID NAME(ARGUMENTS) = RESULT ..."; others (signals, resumptions) are skipped.
std::vector<TracedCall> tracedCalls(const std::string& log) {
    std::vector<TracedCall> calls;
    std::istringstream in(log);
    for (std::string text; std::getline(in, text);) {
        const size_t nameStart = text.find_first_not_of(' ', text.find(' '));
        const size_t open = text.find('(');
        const size_t close = text.rfind(") = ");
        if (nameStart == std::string::npos || open == std::string::npos || close == std::string::npos || open < nameStart ||
            close < open) {
            continue;
        }
        const std::string arguments = text.substr(open + 1, close - open - 1);
        calls.push_back(TracedCall{text.substr(nameStart, open - nameStart), enclosed(arguments, '"', '"'),
                                   enclosed(arguments, '<', '>'), std::strtol(text.c_str() + close + 4, nullptr, 10)});
    }
    return calls;
}

// Both sides as the same absolute path: strace shows a rename's names as given, a descriptor's
// file by its full path.
std::string samePath(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::weakly_canonical(std::filesystem::absolute(path), ignored).string();
}

bool isRename(const std::string& name) { return name == "rename" || name == "renameat" || name == "renameat2"; }

bool isWrite(const std::string& name) { return name == "write" || name == "pwrite64" || name == "writev"; }

bool isSync(const std::string& name) { return name == "fsync" || name == "fdatasync"; }

TEST(CaptureOutputs, FlushEachFileToTheDiskAfterItsLastWriteAndBeforeItsRename) {
    // strace (Debian's strace) shows the tool's own calls, each descriptor with its file's path.
    if (std::system("command -v strace >/dev/null") != 0) {
        FAIL() << "strace is not installed (Debian package strace)";
    }
    Folder folder("synced");
    const std::string log = folder.path + "/trace";
    std::vector<std::string> arguments = {"strace", "-f", "-qq", "-y", "-o", log, "-e",
                                          "trace=write,pwrite64,writev,fsync,fdatasync,rename,renameat,renameat2",
                                          TARNIVE_CAPTURE, "--passes", "2"};
    std::vector<std::string> targets;
    for (const std::string option : outputOptions) {
        targets.push_back(folder.path + "/out" + option.substr(1));
        arguments.push_back(option);
        arguments.push_back(targets.back());
    }
    // The leak check of a sanitized build stops the process through ptrace, which strace holds.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const ToolRun run = runAs(geteuid(), arguments,
                              {std::string("ASAN_OPTIONS=") + (sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<TracedCall> calls = tracedCalls(readFile(log));
    for (const std::string& target : targets) {
        // The one rename to the target, from its temporary file.
        size_t renamed = calls.size();
        for (size_t index = 0; index < calls.size(); ++index) {
            if (isRename(calls[index].name) && calls[index].strings.size() == 2 &&
                samePath(calls[index].strings[1]) == samePath(target)) {
                EXPECT_EQ(renamed, calls.size()) << target << " renamed twice";
                renamed = index;
            }
        }
        ASSERT_LT(renamed, calls.size()) << target << " was never renamed into place";
        EXPECT_EQ(calls[renamed].result, 0) << target;
        const std::string temporary = samePath(calls[renamed].strings[0]);
        size_t lastWrite = calls.size();
        size_t synced = calls.size();
        for (size_t index = 0; index < renamed; ++index) {
            const TracedCall& call = calls[index];
            const bool ofTemporary = !call.descriptorPaths.empty() && samePath(call.descriptorPaths[0]) == temporary;
            if (ofTemporary && isWrite(call.name)) {
                lastWrite = index;
            }
            if (ofTemporary && isSync(call.name) && call.result == 0) {
                synced = index;
            }
        }
        ASSERT_LT(lastWrite, calls.size()) << target << ": no write of " << temporary << " was seen";
        ASSERT_LT(synced, calls.size()) << target << ": " << temporary << " was renamed without a flush to the disk";
        EXPECT_GT(synced, lastWrite) << target << ": written after its flush to the disk";
    }
    EXPECT_EQ(readFile(targets[1]).size(), frameBytes);
    EXPECT_EQ(readFile(targets[2]).size(), 2 * frameBytes);
}

// The window's scale at each pass, and the transferred frame it shows zoomed.
bool showsZoomedFrame(const GifFrame& frame, int scale, const std::string& transferred) {
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const size_t from = (static_cast<size_t>(239 - y / scale) * 320 + x / scale) * 3;
            if (std::memcmp(&frame.rgb[(static_cast<size_t>(y) * frame.width + x) * 3], &transferred[from], 3) != 0) {
                return false;
            }
        }
    }
    return true;
}

TEST(CaptureOutputs, AGifHoldsEveryFrameWholeCentredInTheLargest) {
    // The scale of each of six passes (the window is rebuilt after the swap of the key's pass).
    const struct {
        const char* keys;
        std::vector<int> scales;
    } cases[] = {
        {"", {3, 3, 3, 3, 3, 3}},
        {"--key F5@3", {3, 3, 3, 5, 5, 5}},
        {"--key F5@2 --key F1@4", {3, 3, 5, 5, 1, 1}},
        {"--key F1@1 --key F2@3", {3, 1, 1, 2, 2, 2}},
    };
    for (const auto& entry : cases) {
        Folder folder("across-scales");
        const std::string animation = folder.path + "/animation.gif";
        const std::string frames = folder.path + "/frames.raw";
        const ToolRun run = capture(std::string("--passes 6 ") + entry.keys + " --gif " + animation + " --frames " + frames);
        ASSERT_EQ(run.status, 0) << entry.keys << ": " << run.err;
        const std::string file = readFile(animation);
        const std::string transferred = readFile(frames);
        ASSERT_EQ(transferred.size(), 6 * frameBytes) << entry.keys;
        GifPicture picture;
        std::string error;
        ASSERT_TRUE(decodeGif(file, &picture, &error)) << entry.keys << ": " << error;
        int largest = 0;
        for (const int scale : entry.scales) {
            largest = std::max(largest, scale);
        }
        EXPECT_EQ(picture.width, 320 * largest) << entry.keys;
        EXPECT_EQ(picture.height, 240 * largest) << entry.keys;
        ASSERT_EQ(picture.frames.size(), 6u) << entry.keys;
        for (size_t index = 0; index < 6; ++index) {
            const GifFrame& frame = picture.frames[index];
            const int scale = entry.scales[index];
            EXPECT_EQ(frame.width, 320 * scale) << entry.keys << " frame " << index;
            EXPECT_EQ(frame.height, 240 * scale) << entry.keys << " frame " << index;
            EXPECT_EQ(frame.left, 160 * (largest - scale)) << entry.keys << " frame " << index;
            EXPECT_EQ(frame.top, 120 * (largest - scale)) << entry.keys << " frame " << index;
            EXPECT_EQ(frame.disposal, DISPOSE_BACKGROUND) << entry.keys << " frame " << index;
            EXPECT_TRUE(showsZoomedFrame(frame, scale, transferred.substr(index * frameBytes, frameBytes)))
                << entry.keys << " frame " << index;
        }
        // Through a pipe, written in place, the same bytes.
        int status = -1;
        EXPECT_TRUE(throughPipe(std::string(entry.keys) + " --gif", 6, &status) == file) << entry.keys;
        EXPECT_EQ(status, 0) << entry.keys;
    }
}

}  // namespace

