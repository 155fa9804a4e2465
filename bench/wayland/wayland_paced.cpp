// The real program on a native Wayland compositor (sway without Xwayland, nested in a private
// Xvfb), presenting through wl_shm (TARNIVE_PRESENT=pixels), paced by the compositor's frame
// callbacks: the process's CPU time over wall time across five seconds, at window scales 1, 3
// and 5. Prints "wayland paced cores at scale S: C".
#include "tests/e2e/compositor.h"
#include "tests/e2e/x_session.h"

#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int measuredSeconds = 5;

// User and system time of the process so far, in seconds (/proc/PID/stat, fields 14 and 15).
double cpuSeconds(int pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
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


// One run at that window scale: the demo started (at scale 3), rebuilt by its F key, then measured.
bool measure(int scale, double* cores) {
    NestedCompositor session("sway", 0, false);
    if (!session.unavailable().empty() || !session.ready()) {
        std::fprintf(stderr, "sway without Xwayland: %s\n",
                     session.unavailable().empty() ? "did not start" : session.unavailable().c_str());
        return false;
    }
    const Geometry output = {0, 0, 1920, 1080};
    sleepFor(1000);
    const std::vector<unsigned char> before = readScreen(session.seat(), output);
    std::vector<std::string> environment = session.waylandClientEnvironment();
    environment.push_back("TARNIVE_BACKEND=wayland");
    environment.push_back("TARNIVE_PRESENT=pixels");
    Program demo(TARNIVE_BINARY, {}, "", environment);
    // The window's visible part at that scale (sway centres it; at 5 its 1200 rows overflow 1080).
    const int width = 320 * scale;
    const int height = std::min(240 * scale, 1080);
    const auto shownAt = [&](int wantedWidth, int wantedHeight) {
        return waitUntil(
            [&] {
                const Geometry changed = changedArea(before, readScreen(session.seat(), output), 1920, 1080);
                return changed.width == wantedWidth && changed.height == wantedHeight;
            },
            20000);
    };
    if (!shownAt(960, 720)) {
        std::fprintf(stderr, "the demo's window did not show: %s\n", demo.errorOutput().c_str());
        return false;
    }
    movePointer(session.seat(), 959, 540);
    movePointer(session.seat(), 960, 540);
    if (scale != 3) {
        const std::string key = "F" + std::to_string(scale);
        pressKey(session.seat(), key.c_str(), true);
        const bool rebuilt = shownAt(width, height);
        pressKey(session.seat(), key.c_str(), false);
        if (!rebuilt) {
            std::fprintf(stderr, "%s did not rebuild the window at scale %d\n", key.c_str(), scale);
            return false;
        }
    }
    // Settled: the rebuilds a held key makes are over.
    sleepFor(1000);
    const auto start = std::chrono::steady_clock::now();
    const double cpuBefore = cpuSeconds(demo.pid());
    sleepFor(measuredSeconds * 1000);
    const double cpuAfter = cpuSeconds(demo.pid());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *cores = (cpuAfter - cpuBefore) / wall;
    return demo.running();
}

}  // namespace

int main() {
    for (int scale : {1, 3, 5}) {
        double cores = 0.0;
        if (measure(scale, &cores)) {
            std::printf("wayland paced cores at scale %d: %.3f\n", scale, cores);
        } else {
            std::printf("wayland paced cores at scale %d: not measured\n", scale);
        }
        std::fflush(stdout);
    }
    return 0;
}
