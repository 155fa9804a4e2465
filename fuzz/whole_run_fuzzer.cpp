// The whole program on the simulated desktop, one scripted run per input, in this process: every
// piece of process-wide state is put back before each run, so that libFuzzer's coverage of the
// program guides the search (a child process per input would take that away). A broken rule
// prints the run as the capture tool's options and ends the process, which saves the input.
#include <cstdio>
#include <cstdlib>

#include "fuzz/scripted_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ScriptedRun run = decodeRun(data, size);
    if (std::getenv("TARNIVE_FUZZ_DESCRIBE") != nullptr) {
        std::fprintf(stderr, "run: %s\n", describeRun(run).c_str());
    }
    const RunOutcome outcome = playRun(run);
    if (!outcome.problem.empty()) {
        std::fprintf(stderr, "whole run: %s\nrun: %s\n", outcome.problem.c_str(), describeRun(run).c_str());
        std::abort();
    }
    return 0;
}
