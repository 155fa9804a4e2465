// Whole runs scripted as the fuzzer scripts them, several in one process: the seed inputs keep
// every rule, putting the program and the desktop back between runs leaves nothing behind, and
// every run is described as options the capture tool takes.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/scripted_run.h"
#include "platform/sim/sim_control.h"
#include "platform/win32.h"
#include "tests/scenario/harness.h"
#include "tools/capture_options.h"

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

std::vector<uint8_t> bytesOfFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
            bytes.push_back(static_cast<uint8_t>(c));
        }
        std::fclose(in);
    }
    return bytes;
}

ScriptedRun decodeFile(const std::string& path) {
    const std::vector<uint8_t> bytes = bytesOfFile(path);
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

// The description's first line split at its spaces, after the tool's name, as a shell passes it.
std::vector<std::string> commandLineOf(const std::string& description) {
    std::vector<std::string> words = {"tarnive-capture"};
    const std::string line = description.substr(0, description.find('\n'));
    for (size_t start = 0; start <= line.size();) {
        const size_t space = std::min(line.find(' ', start), line.size());
        words.push_back(line.substr(start, space - start));
        start = space + 1;
    }
    return words;
}

// What the capture tool takes from the description, written as the run's own fields are.
std::string parsedFromDescription(const ScriptedRun& run, std::string* error) {
    std::vector<std::string> words = commandLineOf(describeRun(run));
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(&word[0]);
    }
    argv.push_back(nullptr);
    CaptureOptions options;
    if (parseCaptureOptions(static_cast<int>(words.size()), argv.data(), &options, error) != captureParsed) {
        return std::string();
    }
    std::string parsed = std::to_string(options.screenWidth) + "x" + std::to_string(options.screenHeight) + " " +
                         std::to_string(options.passes);
    for (const CapturePointerStep& step : options.pointerSteps) {
        parsed += " pointer " + std::to_string(step.x) + "," + std::to_string(step.y) + "@" +
                  std::to_string(step.fromPass);
    }
    for (const CaptureKeyHold& hold : options.keyHolds) {
        parsed += " key " + std::to_string(hold.virtualKey) + "@" + std::to_string(hold.fromPass) + "-" +
                  std::to_string(hold.toPass);
    }
    for (const CaptureFault& fault : options.faults) {
        parsed += " fail " + fault.operation + "@" + std::to_string(fault.nthCall);
    }
    return parsed;
}

std::string fieldsOf(const ScriptedRun& run) {
    std::string fields = std::to_string(run.screenWidth) + "x" + std::to_string(run.screenHeight) + " " +
                         std::to_string(run.passes);
    for (const PointerMove& move : run.pointer) {
        fields += " pointer " + std::to_string(move.x) + "," + std::to_string(move.y) + "@" +
                  std::to_string(move.fromPass);
    }
    for (const KeyHold& hold : run.keys) {
        fields += " key " + std::to_string(hold.virtualKey) + "@" + std::to_string(hold.fromPass) + "-" +
                  std::to_string(hold.toPass);
    }
    for (const FailingCall& failure : run.failures) {
        fields += std::string(" fail ") + sim::operationName(failure.operation) + "@" + std::to_string(failure.nthCall);
    }
    return fields;
}

std::vector<uint8_t> bytesOf(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t at = 0; at + 1 < hex.size(); at += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(at, 2), nullptr, 16)));
    }
    return bytes;
}

TEST(ScriptedRuns, EveryDescriptionIsACommandLineTheCaptureToolTakesAsTheRun) {
    // Each way of decoding the screen at its ends, pointers at the 32-bit edges, the longest key
    // holds and the highest call numbers; then the seeds and inputs of every length.
    std::vector<std::vector<uint8_t>> inputs = {
        {},
        bytesOf("000000"),                                   // the smallest tiny screen
        bytesOf("000707"),                                   // the largest tiny one
        bytesOf("0200000000"),                               // sides of 0 stand for 1
        bytesOf("02ffffffff"),                               // the largest screen the tool takes
        bytesOf("030480807f7f"),                             // a few pixels off the window sizes
        bytesOf("03008080"),
        bytesOf("01000705000200070102070002020707030200000701ff7f0080"),  // pointers at the edges
        bytesOf("0100070005000703080703040000060703070703"),  // keys held to pass 11, past the last
        bytesOf("01000700000321ffffff20c0ffff0000"),          // call numbers up to 65536
    };
    for (const std::string& seed : seedFiles()) {
        inputs.push_back(bytesOfFile(seed));
    }
    uint32_t state = 12345;
    for (size_t length = 1; length <= 400; ++length) {
        std::vector<uint8_t> bytes(length % 80);
        for (uint8_t& byte : bytes) {
            state = state * 1103515245u + 12345u;
            byte = static_cast<uint8_t>(state >> 24);
        }
        inputs.push_back(bytes);
    }
    for (const std::vector<uint8_t>& bytes : inputs) {
        const ScriptedRun run = decodeRun(bytes.data(), bytes.size());
        std::string error;
        EXPECT_EQ(parsedFromDescription(run, &error), fieldsOf(run)) << describeRun(run) << "\n" << error;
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
