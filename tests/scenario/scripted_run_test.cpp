// Whole runs scripted as the fuzzer scripts them, several in one process: the seed inputs keep
// every rule, and putting the program and the desktop back between runs leaves nothing behind.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/scripted_run.h"
#include "platform/sim/sim_control.h"
#include "platform/win32.h"
#include "tests/scenario/harness.h"

namespace {

std::vector<std::string> seedFiles() {
    std::vector<std::string> files;
    const std::string folder = std::string(TARNIVE_SOURCE_DIR) + "/fuzz/seeds/whole_run/";
    if (DIR* directory = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(directory)) {
            if (entry->d_name[0] != '.') {
                files.push_back(folder + entry->d_name);
            }
        }
        closedir(directory);
    }
    return files;
}

ScriptedRun decodeFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
            bytes.push_back(static_cast<uint8_t>(c));
        }
        std::fclose(in);
    }
    return decodeRun(bytes.data(), bytes.size());
}

// What a child reports of each run it plays.
void report(FILE* out, const RunOutcome& outcome) {
    std::fprintf(out, "outcome=%d %d %zu %llx %s\n", outcome.result, outcome.swaps, outcome.boxes.size(),
                 static_cast<unsigned long long>(outcome.shownHash), outcome.problem.c_str());
}

TEST(ScriptedRuns, TheSeedInputsKeepEveryRule) {
    const std::vector<std::string> seeds = seedFiles();
    ASSERT_FALSE(seeds.empty());
    const ChildRun run = runInChild([&](FILE* out) {
        for (const std::string& seed : seeds) {
            const RunOutcome outcome = playRun(decodeFile(seed));
            std::fprintf(out, "problem=%s%s\n", outcome.problem.empty() ? "" : seed.c_str(), outcome.problem.c_str());
        }
        return 0;
    });
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> problems = run.values("problem");
    EXPECT_EQ(problems.size(), seeds.size());
    for (const std::string& problem : problems) {
        EXPECT_EQ(problem, "");
    }
}

TEST(ScriptedRuns, ARunAfterOthersInOneProcessIsTheRunOfAFreshProcess) {
    // Every seed played last, after all the others, against the same seed alone in a new process.
    const std::vector<std::string> seeds = seedFiles();
    for (const std::string& last : seeds) {
        const ChildRun fresh = runInChild([&](FILE* out) {
            report(out, playRun(decodeFile(last), true));
            return 0;
        });
        const ChildRun after = runInChild([&](FILE* out) {
            for (const std::string& seed : seeds) {
                playRun(decodeFile(seed));
            }
            report(out, playRun(decodeFile(last), true));
            return 0;
        });
        EXPECT_EQ(after.value("outcome"), fresh.value("outcome")) << last;
        EXPECT_NE(fresh.value("outcome"), "") << last;
    }
}

TEST(ScriptedRuns, AResetForgetsABoxLineThatCouldNotBeWritten) {
    // A stream opened for reading refuses the line, as a full disk or a closed pipe would.
    FILE* refusing = std::fopen("/dev/null", "r");
    ASSERT_NE(refusing, nullptr);
    sim::resetDesktop();
    sim::setMessageBoxOutput(refusing);
    MessageBoxA(nullptr, "Text", "CAPTION", MB_OK);
    EXPECT_NE(sim::messageBoxOutputError(), 0);
    sim::resetDesktop();
    EXPECT_EQ(sim::messageBoxOutputError(), 0);
    std::fclose(refusing);
}

}  // namespace
