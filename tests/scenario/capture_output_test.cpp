// The capture tool's outputs: written whole or not at all, and every one that fails reported.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/scenario/capture_run.h"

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
    std::string received;
    std::thread reader([&] {
        const int descriptor = open(pipe.c_str(), O_RDONLY);
        char buffer[65536];
        for (ssize_t got; descriptor >= 0 && (got = read(descriptor, buffer, sizeof buffer)) > 0;) {
            received.append(buffer, static_cast<size_t>(got));
        }
        close(descriptor);
    });
    const ToolRun run = capture("--passes " + std::to_string(passes) + " " + option + " " + pipe);
    // A tool that never opened the pipe would leave the reader waiting for a writer.
    const int unblock = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (unblock >= 0) {
        close(unblock);
    }
    reader.join();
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

}  // namespace
