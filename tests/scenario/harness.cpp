/*
 * Forks a child for each run, hands it the write end of a pipe and collects what it writes as
 * lines, which the ChildRun queries then search. runProgram builds on runInChild: in the child it
 * scripts the simulated desktop, calls WinMain and adds closing counts as key=value lines. A
 * child's changes to globals do not reach the parent, so results come back through the pipe and
 * the exit status. The replaced operator new counts allocations in each process separately.
 */
#include "tests/scenario/harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <new>

#include "platform/sim/sim_control.h"
#include "platform/win32.h"

static long allocationCount = 0;

void* operator new(std::size_t size) {
    ++allocationCount;
    // malloc(0) may return null, which would be taken for exhausted memory, so a size of 0 asks
    // for one byte.
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

long allocationsSoFar() { return allocationCount; }

std::string ChildRun::value(const std::string& key) const {
    const std::vector<std::string> all = values(key);
    return all.empty() ? std::string() : all.back();
}

std::vector<std::string> ChildRun::values(const std::string& key) const {
    std::vector<std::string> found;
    const std::string prefix = key + "=";
    for (const std::string& line : lines) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            found.push_back(line.substr(prefix.size()));
        }
    }
    return found;
}

int ChildRun::count(const std::string& fragment) const {
    int total = 0;
    for (const std::string& line : lines) {
        total += line.find(fragment) != std::string::npos ? 1 : 0;
    }
    return total;
}

int ChildRun::firstIndex(const std::string& fragment) const {
    for (size_t index = 0; index < lines.size(); ++index) {
        if (lines[index].find(fragment) != std::string::npos) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

int ChildRun::countAfter(const std::string& fragment, int index) const {
    int total = 0;
    for (size_t at = static_cast<size_t>(index + 1); at < lines.size(); ++at) {
        total += lines[at].find(fragment) != std::string::npos ? 1 : 0;
    }
    return total;
}

ChildRun runInChild(const std::function<int(FILE* out)>& body) {
    ChildRun run;
    int channel[2];
    if (pipe(channel) != 0) {
        return run;
    }
    // Empties the stdio buffers first, so that the child does not inherit pending text and write
    // it a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        FILE* out = fdopen(channel[1], "w");
        const int status = body(out);
        // _exit does not flush stdio, so without this the text still buffered would be lost.
        std::fflush(out);
        _exit(status);
    }
    // While the parent held its own write end open, the read loop below would never reach the end
    // of the output.
    close(channel[1]);
    FILE* in = fdopen(channel[0], "r");
    std::string line;
    for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
        if (c == '\n') {
            run.lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    if (!line.empty()) {
        run.lines.push_back(line);
    }
    std::fclose(in);
    int status = 0;
    // The wait comes after reading to the end: a child blocked on a full pipe could not exit.
    waitpid(child, &status, 0);
    // A child killed by signal 11 gives 139.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

namespace {
struct ProbeContext {
    FILE* out;
    const std::function<void(FILE*, int)>* probe;
};
void callProbe(int swaps, void* user) {
    ProbeContext* context = static_cast<ProbeContext*>(user);
    (*context->probe)(context->out, swaps);
}
}  // namespace

ChildRun runProgram(int passes, const std::function<void()>& script,
                    const std::function<void(FILE* out, int swaps)>& probe, bool trace) {
    return runInChild([&](FILE* out) {
        sim::setMessageBoxOutput(out);
        sim::setTrace(trace ? out : nullptr);
        sim::holdKey(VK_ESCAPE, passes, INT_MAX);
        if (script) {
            script();
        }
        ProbeContext context{out, &probe};
        if (probe) {
            sim::setSwapHook(callProbe, &context);
        }
        const int result = WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), 1);
        // Written once WinMain has returned, so the counts show what the run left behind.
        std::fprintf(out, "swaps=%d\n", sim::swapCount());
        std::fprintf(out, "liveWindows=%d\nheldDeviceContexts=%d\nliveContexts=%d\nregisteredClasses=%d\n",
                     sim::liveWindows(), sim::heldDeviceContexts(), sim::liveContexts(), sim::registeredClasses());
        std::fprintf(out, "cursorCount=%d\n", sim::cursorDisplayCount());
        return result;
    });
}
