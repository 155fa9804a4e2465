// The software part of one pass against its floor: the library sine, cosine, inverse sine or cosine
// and square root calls that the pass must make, on the very inputs the pass gives them, timed in
// the same run. Prints both times and their ratio; the last line is the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/pointer.h"
#include "raster/frame_buffer.h"
#include "raster/text.h"
#include "scene/scene_draw.h"
#include "scene/vertex_table.h"
#include "tests/unit/drawn_records.h"

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);

namespace {

// ---- Allocation count: every malloc, calloc and realloc while counting is on -----------------

bool countingAllocations = false;
long allocations = 0;

// ---- The recorded inputs of the library calls of every pass of the spin cycle -------------------

constexpr int spinCycle = 361;

// One plane turn's library calls: two square roots for the radii, and unless the point lies on the
// reference point, one for the direction and one inverse sine or cosine; then a sine and a cosine.
struct PlaneCalls {
    double radiusSums[2];
    double directionSum;
    double inverseArgument;
    int inverse;  // 0 none, 1 inverse sine, 2 inverse cosine
    double turn;
};
// Three planes a vertex, 308 vertices a pass, in the pass's order.
std::vector<std::vector<PlaneCalls>> recordedPasses;

// The same arguments gathered by function, for the floor.
struct CallsByFunction {
    std::vector<double> roots;
    std::vector<double> arcSines;
    std::vector<double> arcCosines;
    std::vector<double> turns;
};
std::vector<CallsByFunction> passesByFunction;

CallsByFunction gatherByFunction(const std::vector<PlaneCalls>& pass) {
    CallsByFunction by;
    for (const PlaneCalls& c : pass) {
        by.roots.push_back(c.radiusSums[0]);
        by.roots.push_back(c.radiusSums[1]);
        if (c.inverse != 0) {
            by.roots.push_back(c.directionSum);
            (c.inverse == 1 ? by.arcSines : by.arcCosines).push_back(c.inverseArgument);
        }
        by.turns.push_back(c.turn);
    }
    return by;
}

float recordedRoot(double& slot, float sum) {
    slot = static_cast<double>(sum);
    return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

// One plane turn of (a, b) by the steps of the rotation, recording each library call's argument.
void recordTurn(std::vector<PlaneCalls>& pass, float& a, float& b, float p, float q, float s, float angle) {
    PlaneCalls calls = {{0.0, 0.0}, 0.0, 0.0, 0, 0.0};
    const float planar = recordedRoot(calls.radiusSums[0], p * p + q * q);
    const float radius = recordedRoot(calls.radiusSums[1], planar * planar + s * s);
    const float dx = 1000.0f - (1000.0f + a);
    const float dy = 1000.0f - (1000.0f + b);
    const float adx = std::fabs(dx), ady = std::fabs(dy);
    float direction = 0.0f;
    if (adx != 0.0f || ady != 0.0f) {
        const double q64 = static_cast<double>(adx / recordedRoot(calls.directionSum, adx * adx + ady * ady));
        const int quadrant = dx <= 0.0f ? (dy <= 0.0f ? 0 : 1) : (dy > 0.0f ? 2 : 3);
        static const double acosBase[4] = {90, 90, 270, 270}, acosSign[4] = {-1, 1, -1, 1};
        static const double asinBase[4] = {0, 180, 180, 360}, asinSign[4] = {1, -1, 1, -1};
        calls.inverseArgument = q64;
        if (adx > ady) {
            calls.inverse = 2;
            direction = static_cast<float>(acosBase[quadrant] + acosSign[quadrant] * (std::acos(q64) * 180.0 / 3.141592653));
        } else {
            calls.inverse = 1;
            direction = static_cast<float>(asinBase[quadrant] + asinSign[quadrant] * (std::asin(q64) * 180.0 / 3.141592653));
        }
    }
    const double t = static_cast<double>(direction + angle) * 0.017453292516666667;
    calls.turn = t;
    pass.push_back(calls);
    a = static_cast<float>(std::sin(t)) * radius;
    b = static_cast<float>(std::cos(t)) * radius;
}

// Runs one program pass, records its inputs alongside, and checks that the recording reached the
// very same rotated points to the bit, so the floor calls take exactly the pass's arguments.
bool recordPass(std::vector<PlaneCalls>& in) {
    clearFrame();
    updateViewAngles();
    transformScene();
    drawScene();
    drawHud();
    for (Vertex* v : drawnRecords()) {
        float x = v->modelX, y = v->modelY, z = v->modelZ;
        recordTurn(in, x, y, std::fabs(x), std::fabs(y), 0.0f, viewAngles.spinAngle);
        recordTurn(in, x, z, std::fabs(x), 0.0f, std::fabs(z), viewAngles.columnAngle);
        recordTurn(in, y, z, 0.0f, std::fabs(y), std::fabs(z), viewAngles.rowAngle);
        if (std::memcmp(&x, &v->rotatedX, 4) != 0 || std::memcmp(&y, &v->rotatedY, 4) != 0 ||
            std::memcmp(&z, &v->rotatedZ, 4) != 0) {
            return false;
        }
    }
    return true;
}

// The program's start-up state, then one recorded pass per step of the spin cycle; the pass
// benchmark then starts again from spin 0, so iteration k meets the inputs recorded for pass k.
bool setUp() {
    allocateBuffers();
    initCubeCorners();
    fillStarClouds();
    centerColumn = 160;
    centerRow = 120;
    pointerColumn = 160;
    pointerRow = 120;
    viewAngles = {0.0f, 0.0f, 0.0f};
    recordedPasses.resize(spinCycle);
    for (std::vector<PlaneCalls>& in : recordedPasses) {
        if (!recordPass(in)) {
            return false;
        }
        passesByFunction.push_back(gatherByFunction(in));
    }
    viewAngles.spinAngle = 0.0f;
    return true;
}

// ---- Timing ------------------------------------------------------------------------------------

// The best time per iteration over the benchmark's runs of at least a twentieth of a second.
double passNanoseconds = 0.0;
double floorNanoseconds = 0.0;
double dependentNanoseconds = 0.0;
double clearNanoseconds = 0.0;
long passAllocations = 0;

void keepBest(double& best, std::chrono::steady_clock::duration elapsed, benchmark::IterationCount iterations) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    if (seconds >= 0.05) {
        const double perIteration = seconds * 1e9 / static_cast<double>(iterations);
        if (best == 0.0 || perIteration < best) {
            best = perIteration;
        }
    }
}

void softwarePass(benchmark::State& state) {
    allocations = 0;
    countingAllocations = true;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        clearFrame();
        updateViewAngles();
        transformScene();
        drawScene();
        drawHud();
        benchmark::ClobberMemory();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    countingAllocations = false;
    passAllocations += allocations;
    keepBest(passNanoseconds, elapsed, state.iterations());
    state.counters["allocations"] = static_cast<double>(allocations);
}

// clearFrame alone, the share of the pass that is not the scene.
void clearOnly(benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        clearFrame();
        benchmark::ClobberMemory();
    }
    keepBest(clearNanoseconds, std::chrono::steady_clock::now() - start, state.iterations());
}

// The calls of one plane; `carry` feeds each input (times zero) so that a chain can be imposed.
inline double planeCalls(const PlaneCalls& c, double carry) {
    const double zero = carry * 0.0;
    double sum = std::sqrt(c.radiusSums[0] + zero);
    sum += std::sqrt(c.radiusSums[1] + sum * 0.0);
    if (c.inverse != 0) {
        const double q = c.inverseArgument + std::sqrt(c.directionSum + zero) * 0.0;
        sum += c.inverse == 1 ? std::asin(q) : std::acos(q);
    }
    const double t = c.turn + sum * 0.0;
    return std::sin(t) + std::cos(t);
}

// The floor: every call of the pass on its recorded input, grouped by function, none waiting for
// another and no choice between the inverse functions to guess.
void libraryFloor(benchmark::State& state) {
    size_t pass = 0;
    double sink = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const CallsByFunction& in = passesByFunction[pass];
        for (double v : in.roots) {
            sink += std::sqrt(v);
        }
        for (double v : in.arcSines) {
            sink += std::asin(v);
        }
        for (double v : in.arcCosines) {
            sink += std::acos(v);
        }
        for (double t : in.turns) {
            sink += std::sin(t);
            sink += std::cos(t);
        }
        pass = pass + 1 == passesByFunction.size() ? 0 : pass + 1;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(sink);
    keepBest(floorNanoseconds, elapsed, state.iterations());
}

// The same calls in the order the rotation forces: within a vertex each plane waits for the one
// before, and within a plane the turn waits for the direction. Vertices stay independent.
void dependentFloor(benchmark::State& state) {
    size_t pass = 0;
    double sink = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const std::vector<PlaneCalls>& calls = recordedPasses[pass];
        for (size_t vertex = 0; vertex + 2 < calls.size(); vertex += 3) {
            double carry = planeCalls(calls[vertex], 0.0);
            carry = planeCalls(calls[vertex + 1], carry);
            sink += planeCalls(calls[vertex + 2], carry);
        }
        pass = pass + 1 == recordedPasses.size() ? 0 : pass + 1;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(sink);
    keepBest(dependentNanoseconds, elapsed, state.iterations());
}

BENCHMARK(softwarePass)->Unit(benchmark::kMicrosecond)->Repetitions(5)->MinTime(0.3);
BENCHMARK(clearOnly)->Unit(benchmark::kMicrosecond)->Repetitions(5)->MinTime(0.3);
BENCHMARK(libraryFloor)->Unit(benchmark::kMicrosecond)->Repetitions(5)->MinTime(0.3);
BENCHMARK(dependentFloor)->Unit(benchmark::kMicrosecond)->Repetitions(5)->MinTime(0.3);

}  // namespace

extern "C" void* malloc(size_t size) {
    if (countingAllocations) {
        ++allocations;
    }
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size) {
    if (countingAllocations) {
        ++allocations;
    }
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t size) {
    if (countingAllocations) {
        ++allocations;
    }
    return __libc_realloc(block, size);
}

int main(int argc, char** argv) {
    if (!setUp()) {
        std::fprintf(stderr, "the recorded inputs do not reproduce the pass's rotated points\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const CallsByFunction& first = passesByFunction[0];
    std::printf("library calls in the first pass: %zu square roots, %zu inverse sines, %zu inverse cosines, "
                "%zu sines and %zu cosines\n",
                first.roots.size(), first.arcSines.size(), first.arcCosines.size(), first.turns.size(),
                first.turns.size());
    std::printf("allocations during the timed passes: %ld\n", passAllocations);
    std::printf("software pass: %.2f us, of which clearFrame %.2f us\n", passNanoseconds / 1000.0,
                clearNanoseconds / 1000.0);
    std::printf("library floor: %.2f us\n", floorNanoseconds / 1000.0);
    std::printf("library floor in the rotation's dependency order: %.2f us (pass %.2f times that)\n",
                dependentNanoseconds / 1000.0, dependentNanoseconds > 0.0 ? passNanoseconds / dependentNanoseconds : 0.0);
    std::printf("pass-vs-floor ratio: %.2f\n", floorNanoseconds > 0.0 ? passNanoseconds / floorNanoseconds : 0.0);
    return 0;
}
