// A million passes of the whole program on the simulated desktop, with an F1 rebuild at every
// thousandth pass (the first takes the window from scale 3 to 1, the others rebuild it at 1, the
// cheapest size to draw a million times). Prints the allocations per pass outside the rebuilds (the
// program takes its memory once at start-up) and the resident memory over the first and the last
// hundred thousand passes, which must not grow.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/sim/sim_control.h"
#include "platform/win32.h"

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);

namespace {

constexpr int soakPasses = 1000000;
constexpr int rebuildEvery = 1000;
constexpr int memoryWindow = 100000;

long allocationCalls = 0;

// The process's resident memory in kB, read without allocating.
long residentKilobytes() {
    const int file = open("/proc/self/statm", O_RDONLY);
    if (file < 0) {
        return -1;
    }
    char text[128] = {};
    const ssize_t length = read(file, text, sizeof text - 1);
    close(file);
    long size = 0;
    long resident = 0;
    if (length <= 0 || std::sscanf(text, "%ld %ld", &size, &resident) != 2) {
        return -1;
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Soak {
    long allocationsAtLastSwap;
    long startUpAllocations;
    long plainAllocations;  // in the spans without a rebuild
    int plainSpans;
    long rebuildAllocations;
    int rebuildSpans;
    long firstResident;
    long lastResident;
};

// At swap k the allocations since swap k - 1 belong to the end of pass k - 1 (its window keys) and
// the start of pass k: the first span holds the start-up, and a span after a thousandth pass holds
// its rebuild. Then F1 is held for the next pass if that is a thousandth one, outside every span.
void atSwap(int swaps, void* user) {
    Soak& soak = *static_cast<Soak*>(user);
    const long made = allocationCalls - soak.allocationsAtLastSwap;
    if (swaps == 1) {
        soak.startUpAllocations = made;
    } else if ((swaps - 1) % rebuildEvery == 0) {
        soak.rebuildAllocations += made;
        soak.rebuildSpans += 1;
    } else {
        soak.plainAllocations += made;
        soak.plainSpans += 1;
    }
    // Sampled halfway between two rebuilds, from the second thousand on: the first thousand
    // passes still have the start-up window, three times as wide and high.
    if (swaps % rebuildEvery == rebuildEvery / 2 && swaps > rebuildEvery) {
        const long resident = residentKilobytes();
        if (swaps <= memoryWindow && resident > soak.firstResident) {
            soak.firstResident = resident;
        }
        if (swaps > soakPasses - memoryWindow && resident > soak.lastResident) {
            soak.lastResident = resident;
        }
    }
    if ((swaps + 1) % rebuildEvery == 0) {
        sim::holdKey(VK_F1, swaps + 1, swaps + 1);
    }
    soak.allocationsAtLastSwap = allocationCalls;
}

}  // namespace

extern "C" void* malloc(size_t size) {
    ++allocationCalls;
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size) {
    ++allocationCalls;
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t size) {
    ++allocationCalls;
    return __libc_realloc(block, size);
}

int main() {
    Soak soak = {};
    sim::setMessageBoxOutput(stderr);
    sim::holdKey(VK_ESCAPE, soakPasses, INT_MAX);
    sim::holdKey(VK_F1, rebuildEvery, rebuildEvery);
    sim::setSwapHook(atSwap, &soak);
    const auto start = std::chrono::steady_clock::now();
    soak.allocationsAtLastSwap = allocationCalls;
    const int result = WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), 1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int passes = sim::swapCount();
    std::printf("soak: %d passes, %d rebuilds, %.1f s, WinMain returned %d\n", passes, passes / rebuildEvery, seconds,
                result);
    std::printf("allocations per pass: %g (%ld in %d passes without a rebuild; %ld at start-up, %.1f a rebuild)\n",
                static_cast<double>(soak.plainAllocations) / (soak.plainSpans > 0 ? soak.plainSpans : 1),
                soak.plainAllocations, soak.plainSpans, soak.startUpAllocations,
                static_cast<double>(soak.rebuildAllocations) / (soak.rebuildSpans > 0 ? soak.rebuildSpans : 1));
    std::printf("resident memory: %ld kB over the first %d passes, %ld kB over the last %d (largest sample)\n",
                soak.firstResident, memoryWindow, soak.lastResident, memoryWindow);
    return passes == soakPasses && result == 0 ? 0 : 1;
}
