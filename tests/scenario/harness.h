// Whole runs on the simulated desktop, each in a child process: the program's state is
// process-wide and its stop flag is never reset, so every run needs a fresh process.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct ChildRun {
    int status = -1;                 // the child's exit status (WinMain's result, for whole runs)
    std::vector<std::string> lines;  // everything the child wrote to its output
    std::string value(const std::string& key) const;
    // The value of the last line "key=value", or "" when there is none.
    std::vector<std::string> values(const std::string& key) const;
    // The values of every "key=value" line, in order.
    int count(const std::string& fragment) const;
    // How many lines contain the fragment.
    int firstIndex(const std::string& fragment) const;
    // The index of the first line containing the fragment, or -1.
    int countAfter(const std::string& fragment, int index) const;
    // How many lines after line `index` contain the fragment.
};

ChildRun runInChild(const std::function<int(FILE* out)>& body);
// Runs body in a forked child whose trace, message boxes and reports all go to `out`.

// The usual script of a whole run: Escape held from pass `passes` on, then WinMain; `probe` is
// called at every buffer swap with the number of swaps so far, to report on the state.
ChildRun runProgram(int passes, const std::function<void()>& script,
                    const std::function<void(FILE* out, int swaps)>& probe = nullptr, bool trace = false);

long allocationsSoFar();
// Global operator new calls made by this process so far.
