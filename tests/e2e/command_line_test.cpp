// The real program's command line: --help, -h and --version are answered, and any other word is
// a usage error, all without a display. The program runs with DISPLAY unset, and once more with
// DISPLAY naming a loopback port the test listens on, where a connection attempt would show.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/scenario/capture_run.h"

namespace {

struct Answer {
    int status;
    std::string out;
    std::string err;
};

// Runs tarnive with the arguments and a private HOME, DISPLAY set to `display` or unset when empty;
// the status is -1 when it did not exit by itself.
Answer runTarnive(const std::vector<std::string>& arguments, const std::string& display = "",
                  const std::vector<std::string>& environment = {}) {
    char folder[] = "/tmp/tarnive-command-line-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return Answer{-1, "", "no temporary folder"};
    }
    const std::string home = folder;
    const std::string outPath = home + "/out";
    const std::string errPath = home + "/err";
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        display.empty() ? unsetenv("DISPLAY") : setenv("DISPLAY", display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("TARNIVE_BACKEND");
        setenv("HOME", home.c_str(), 1);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            setenv(name, home.c_str(), 1);
        }
        for (const std::string& setting : environment) {
            putenv(const_cast<char*>(setting.c_str()));
        }
        std::vector<char*> argv = {const_cast<char*>(TARNIVE_BINARY)};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(TARNIVE_BINARY, argv.data());
        _exit(127);
    }
    // It answers at once; one that went on to a display (and waited on it) is ended after 10 s.
    int raw = 0;
    for (int waited = 0; waitpid(pid, &raw, WNOHANG) == 0; waited += 10) {
        if (waited >= 10000) {
            kill(pid, SIGKILL);
            waitpid(pid, &raw, 0);
            break;
        }
        usleep(10000);
    }
    Answer answer{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(outPath), readFile(errPath)};
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    rmdir(folder);
    return answer;
}

std::string usage() { return runTarnive({"--help"}).out; }

TEST(CommandLine, HelpPrintsTheUsageOnStandardOutput) {
    const Answer answer = runTarnive({"--help"});
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.err, "");
    EXPECT_EQ(answer.out.rfind("usage: tarnive [--help|-h] [--version]\n"
                               "               [--record FILE | --play FILE | --timedemo FILE]\n\n",
                               0),
              0u)
        << answer.out;
    for (const char* part : {"X display", "Escape", "F1 to F5", "M ", "pointer", "--record FILE ", "--play FILE ",
                             "--timedemo FILE ", "\nExit status: 0 ", " 1 ", " 2 ",
                             "\nEnvironment:\n  TARNIVE_PRESENT=pixels|gl\n"}) {
        EXPECT_NE(answer.out.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(runTarnive({"-h"}).out, answer.out);
    EXPECT_EQ(runTarnive({"--help", "--bogus"}).out, answer.out);
}

TEST(CommandLine, VersionPrintsTheProjectVersion) {
    const Answer answer = runTarnive({"--version"});
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.out, "tarnive " TARNIVE_VERSION "\n");
    EXPECT_EQ(answer.err, "");
}

TEST(CommandLine, AnyOtherWordIsAUsageErrorThatNamesIt) {
    const std::string usageText = usage();
    ASSERT_FALSE(usageText.empty());
    const struct {
        std::vector<std::string> arguments;
        const char* reason;
    } cases[] = {
        {{"--bogus"}, "--bogus: unknown option"},
        {{"-x", "--help"}, "-x: unknown option"},
        {{"--help=1"}, "--help=1: unknown option"},
        {{"stray"}, "stray: not an option"},
        {{"-"}, "-: not an option"},
        {{""}, "\"\": not an option"},
        {{"--record"}, "--record: missing value"},
        {{"--timedemo"}, "--timedemo: missing value"},
        {{"--play", "a.demo", "--bogus"}, "--bogus: unknown option"},
        {{"--play", "a.demo", "--record", "b.demo"}, "--record: only one of --record, --play and --timedemo"},
        {{"--record", "a.demo", "--timedemo", "b.demo"}, "--timedemo: only one of --record, --play and --timedemo"},
        {{"--backend"}, "--backend: missing value"},
        {{"--backend", "x11", "--backend", "wayland"}, "--backend: given twice"},
    };
    for (const auto& c : cases) {
        const Answer answer = runTarnive(c.arguments);
        EXPECT_EQ(answer.status, 2) << c.reason;
        EXPECT_EQ(answer.out, "") << c.reason;
        EXPECT_EQ(answer.err, "tarnive: " + std::string(c.reason) + "\n" + usageText) << c.reason;
    }
}

// A backend asked for by a name that is none says so (status 2); one that cannot start says why in
// one line (status 1), and no other backend is tried in its place.
TEST(CommandLine, TheBackendAskedForIsTheOneTried) {
    const Answer unknown = runTarnive({"--backend", "gdi"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "tarnive: --backend gdi: unknown backend (wayland or x11)\n");
    const Answer wayland = runTarnive({"--backend", "wayland"});
    EXPECT_EQ(wayland.status, 1);
    EXPECT_EQ(wayland.err.rfind("tarnive: cannot connect to the Wayland compositor", 0), 0u) << wayland.err;
    EXPECT_EQ(wayland.err.find('\n'), wayland.err.size() - 1) << "one line: " << wayland.err;
    const Answer x11 = runTarnive({"--backend", "x11"});
    EXPECT_EQ(x11.status, 1);
    EXPECT_EQ(x11.err, "tarnive: cannot open the X display \"\"; the demo needs an X server\n");
    const std::string err = "/tmp/tarnive-backend-" + std::to_string(getpid()) + ".err";
    const int status = std::system(("TARNIVE_BACKEND=gdi " + std::string(TARNIVE_BINARY) + " 2>" + err).c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    EXPECT_EQ(readFile(err), "tarnive: TARNIVE_BACKEND=gdi: unknown backend (wayland or x11)\n");
    // Without a runtime folder the socket's place is unknown: still the one line.
    const int alone = std::system(("env -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY TARNIVE_BACKEND=wayland " +
                                   std::string(TARNIVE_BINARY) + " 2>" + err).c_str());
    EXPECT_TRUE(WIFEXITED(alone) && WEXITSTATUS(alone) == 1);
    EXPECT_EQ(readFile(err),
              "tarnive: cannot connect to the Wayland compositor \"wayland-0\"; the demo needs a Wayland session\n");
    unlink(err.c_str());
}

// Asked for no backend, it tries Wayland where a compositor's socket is named (or wayland-0 is in
// the runtime folder), then X11; when neither opens, one line says what each said.
TEST(CommandLine, WithNeitherDisplayOneLineNamesBoth) {
    const struct {
        std::vector<std::string> environment;
        const char* err;
    } cases[] = {
        {{}, "tarnive: no display for the demo's window (wayland: no WAYLAND_DISPLAY and no wayland-0 in "
             "XDG_RUNTIME_DIR; x11: cannot open the X display \"\")\n"},
        {{"WAYLAND_DISPLAY=tarnive-none"},
         "tarnive: no display for the demo's window (wayland: cannot connect to the Wayland compositor "
         "\"tarnive-none\"; x11: cannot open the X display \"\")\n"},
        {{"TARNIVE_BACKEND="}, "tarnive: no display for the demo's window (wayland: no WAYLAND_DISPLAY and no "
                               "wayland-0 in XDG_RUNTIME_DIR; x11: cannot open the X display \"\")\n"},
    };
    for (const auto& c : cases) {
        const Answer answer = runTarnive({}, "", c.environment);
        EXPECT_EQ(answer.status, 1) << c.err;
        EXPECT_EQ(answer.err, c.err);
    }
    // A socket file named wayland-0 in the runtime folder is tried without WAYLAND_DISPLAY: here
    // it is no compositor's, so the connection is refused.
    char folder[] = "/tmp/tarnive-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string socketPath = std::string(folder) + "/wayland-0";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(listener);
    const Answer placed = runTarnive({}, "", {"XDG_RUNTIME_DIR=" + std::string(folder)});
    EXPECT_EQ(placed.status, 1);
    EXPECT_EQ(placed.err, "tarnive: no display for the demo's window (wayland: cannot connect to the Wayland "
                          "compositor \"wayland-0\"; x11: cannot open the X display \"\")\n");
    unlink(socketPath.c_str());
    rmdir(folder);
}

// A demo that could not be written is found out before the run, not after minutes of it: the
// reason comes before any attempt at the display (there is none here), with status 1.
TEST(CommandLine, ARecordingThatCouldNotBeWrittenIsRefusedBeforeTheRun) {
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {"/tmp/tarnive-no-such-folder-" + std::to_string(getpid()) + "/run.demo", "No such file or directory"},
        {"/tmp", "Is a directory"},
    };
    for (const auto& c : cases) {
        const Answer answer = runTarnive({"--record", c.path});
        EXPECT_EQ(answer.status, 1) << c.path;
        EXPECT_EQ(answer.out, "") << c.path;
        EXPECT_EQ(answer.err, "tarnive: cannot write " + c.path + ": " + c.reason + "\n") << c.path;
    }
}

TEST(CommandLine, AnsweringOpensNoDisplay) {
    // A listening socket on loopback port 6000 + N is display 127.0.0.1:N to Xlib; a connection
    // attempt would wait in its backlog.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int number = 0;
    for (number = 40; number < 100; ++number) {
        address.sin_port = htons(static_cast<uint16_t>(6000 + number));
        if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            break;
        }
    }
    ASSERT_LT(number, 100) << "no free port from 6040 to 6099";
    ASSERT_EQ(listen(listener, 4), 0);
    const std::string display = "127.0.0.1:" + std::to_string(number);
    const Answer version = runTarnive({"--version"}, display);
    const Answer help = runTarnive({"-h"}, display);
    const Answer wrong = runTarnive({"--bogus"}, display);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(wrong.status, 2);
    pollfd pending = {listener, POLLIN, 0};
    EXPECT_EQ(poll(&pending, 1, 0), 0) << "a connection to " << display;
    close(listener);
}

}  // namespace
