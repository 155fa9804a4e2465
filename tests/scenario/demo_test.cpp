// Demo files: the reader against damaged files, and runs of the capture tool recorded and played.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/common/demo_file.h"
#include "tests/scenario/capture_run.h"

namespace {

// Binary mode keeps the bytes as given. The stream is a temporary that closes at the end of the
// statement, so the file is complete before a tool run reads it.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool exists(const std::string& path) { return std::ifstream(path).good(); }

// The test's scratch files, removed when it ends, however it ends.
struct RemovedAtEnd {
    std::vector<std::string> paths;
    // Also runs when an ASSERT returns early, provided the object was declared before it. Removing
    // a file that was not made fails without effect, so paths may be listed before they exist.
    ~RemovedAtEnd() {
        for (const std::string& path : paths) {
            std::remove(path.c_str());
        }
    }
};

const std::string good = "tarnive-demo 1\nscreen 1920x1080\npass 1-3 pointer 10,20\npass 4 keys ESC\nend 4\n";

// The text is a std::string because one case holds a zero byte; the reason need only be the
// beginning of the message.
struct BadFile {
    const char* name;
    std::string text;
    const char* reason;
};

TEST(DemoFile, RefusesEachDamagedFileWithTheLineAndTheReason) {
    const std::string head = "tarnive-demo 1\nscreen 1920x1080\n";
    const BadFile cases[] = {
        {"empty", "", "line 1: empty file, not a demo"},
        {"not a demo", "P6\n320 240\n", "line 1: not a demo file"},
        {"newer version", "tarnive-demo 2\n" + good.substr(15), "line 1: version 2 is newer than this program reads (1)"},
        {"no version", "tarnive-demo x\n", "line 1: no version number"},
        {"cut after the header", "tarnive-demo 1\n", "line 2: no end line: the file is cut short"},
        {"cut inside a pass line", good.substr(0, 40), "line 3: no end line"},
        {"cut before the end", head + "pass 1 pointer 1,2\n", "line 4: no end line"},
        {"a carriage return", "tarnive-demo 1\r\n", "line 1: a byte that no demo line has (13)"},
        {"a zero byte", head + std::string("pass 1\0\n", 8) + "end 1\n", "line 3: a byte that no demo line has (0)"},
        {"a second screen", head + "screen 10x10\nend 1\n", "line 3: a second screen line"},
        {"a screen too wide", "tarnive-demo 1\nscreen 65536x10\n", "line 2: the screen must be WIDTHxHEIGHT"},
        {"a pass before the screen", "tarnive-demo 1\npass 1\nend 1\n", "line 2: a pass before the screen line"},
        {"a gap", head + "pass 1\npass 3\nend 3\n", "line 4: pass 3 where pass 2 was due"},
        {"passes backwards", head + "pass 5-2\n", "line 3: pass 2 comes before pass 5"},
        {"pass zero", head + "pass 0\n", "line 3: passes must be P or P-Q"},
        {"a pass past the last", head + "pass 1-2147483647\n", "line 3: passes must be P or P-Q"},
        {"an unknown key", head + "pass 1 keys ESC+F9\n", "line 3: no key \"F9\""},
        {"a key twice", head + "pass 1 keys M+M\n", "line 3: keys must be named once each"},
        {"an empty key", head + "pass 1 keys ESC+\n", "line 3: no key \"\""},
        {"a pointer past int", head + "pass 1 pointer 2147483648,0\n", "line 3: the pointer must be X,Y"},
        {"a pointer with a plus", head + "pass 1 pointer +1,0\n", "line 3: the pointer must be X,Y"},
        {"a window without its size", head + "pass 1 window 1,2\n", "line 3: window: missing value"},
        {"a field twice", head + "pass 1 pointer 1,2 pointer 3,4\n", "line 3: the fields must come once each"},
        {"an unknown field", head + "pass 1 wheel 3\n", "line 3: no field \"wheel\""},
        {"an unknown operation", head + "fail Beep@1\n", "line 3: a failure must be OP@K"},
        {"a call number zero", head + "fail SwapBuffers@0\n", "line 3: a failure must be OP@K"},
        {"an end that miscounts", head + "pass 1-3\nend 4\n", "line 4: the end says 4 passes, the lines give 3"},
        {"an end without passes", head + "end 1\n", "line 3: the end says 1 passes, the lines give 0"},
        {"a line after the end", good + "pass 5\n", "line 6: a line after the end line"},
        {"an unknown line", head + "wait 3\n", "line 3: no line \"wait\""},
    };
    for (const BadFile& bad : cases) {
        demo_file::Demo demo;
        std::string reason;
        EXPECT_FALSE(demo_file::read(bad.text.data(), bad.text.size(), &demo, &reason)) << bad.name;
        // Compares as many characters as the expected reason has, so the message may go on after
        // it.
        EXPECT_EQ(reason.compare(0, std::string(bad.reason).size(), bad.reason), 0)
            << bad.name << ": " << reason;
    }
}

// The text is already in the form the writer uses, with equal passes joined and the fields in its
// order, so it must come back byte for byte. Pointer values at both ends of int and a negative
// window place are included.
TEST(DemoFile, WritesWhatItReadsBack) {
    const std::string text =
        "tarnive-demo 1\nscreen 1920x1080\npass 1-2\npass 3 pointer -5,2147483647 keys ESC+F5+M+RBUTTON\n"
        "pass 4-1000 pointer 0,-2147483648 window -160,-60 1600x1200\nfail GetCursorPos@2\nfail gl@99\nend 1000\n";
    demo_file::Demo demo;
    std::string reason;
    ASSERT_TRUE(demo_file::read(text.data(), text.size(), &demo, &reason)) << reason;
    EXPECT_EQ(demo_file::write(demo), text);
    ASSERT_NE(demo_file::runOfPass(demo, 500), nullptr);
    // Pass 500 has no line of its own and is found inside the run 4-1000, while pass 1001 lies
    // past the end and gives null.
    EXPECT_EQ(demo_file::runOfPass(demo, 500)->windowLeft, -160);
    EXPECT_EQ(demo_file::runOfPass(demo, 1001), nullptr);
    // Comment lines, blank lines and a last line without a line break are accepted by the reader.
    const std::string commented = "tarnive-demo 1\n# made by hand\n\nscreen 8x8\npass 1\nend 1";
    EXPECT_TRUE(demo_file::read(commented.data(), commented.size(), &demo, &reason)) << reason;
}

TEST(DemoFile, TheToolRefusesABadFileBeforeAnythingRuns) {
    const std::string demo = scratchPath("cut.demo");
    const std::string png = scratchPath("never.png");
    const RemovedAtEnd removed{{demo, png}};
    writeText(demo, good.substr(0, good.size() - 6));
    const ToolRun run = capture("--play " + demo + " --png " + png);
    EXPECT_EQ(run.status, 2);
    // The whole of standard error is this one line: unlike a wrong option, a bad demo does not
    // bring up the usage.
    EXPECT_EQ(run.err, "tarnive-capture: cannot read demo " + demo + ": line 5: no end line: the file is cut short\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(exists(png));
    EXPECT_EQ(capture("--play " + scratchPath("missing.demo")).status, 2);
    const ToolRun mixed = capture("--play " + demo + " --passes 3");
    EXPECT_EQ(mixed.status, 2);
    // Just the first line is compared. The demo is still the cut one, yet the clash of options is
    // what gets reported.
    EXPECT_EQ(mixed.err.substr(0, mixed.err.find('\n')),
              "tarnive-capture: --passes: not with --play, whose demo gives the input");
}

// A scripted run with a pointer path, every kind of window key, a failure and a second screen
// size: played back from its recording it shows the same frames and records the same demo.
TEST(DemoFile, ARecordedRunPlaysBackFrameForFrame) {
    const std::string script =
        "--screen 1600x900 --pointer 100,100@1 --pointer 700,300@12 --pointer 1500,850@25 --key F1@5 "
        "--key M@14 --key F3@20-21 --key F5@30 --fail GetCursorPos@9 --passes 40";
    const std::string demo = scratchPath("run.demo");
    const std::string again = scratchPath("again.demo");
    const std::string frames = scratchPath("run.frames");
    const std::string played = scratchPath("played.frames");
    const RemovedAtEnd removed{{demo, again, frames, played}};
    const ToolRun recorded = capture(script + " --record " + demo + " --frames " + frames);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const ToolRun playback = capture("--play " + demo + " --record " + again + " --frames " + played);
    ASSERT_EQ(playback.status, 0) << playback.err;
    const std::string original = readFile(frames);
    // One frame for each of the 40 passes, the one with the failed call included.
    EXPECT_EQ(original.size(), 40u * 320 * 240 * 3);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would try to print both strings, over 9
    // million bytes each, on a mismatch.
    EXPECT_TRUE(original == readFile(played));
    // Recording the playback must give the same demo, so nothing that was read is lost or written
    // differently.
    EXPECT_EQ(readFile(demo), readFile(again));
    EXPECT_NE(readFile(demo).find("fail GetCursorPos@9\n"), std::string::npos);
}

// The window's recorded place decides where the pointer stands in it: a run whose window was put
// 300 pixels right of where it was asked shows what a pointer 300 pixels further left shows.
TEST(DemoFile, TheRecordedWindowPlaceSteersThePointerMapping) {
    const std::string demo = scratchPath("placed.demo");
    // The left edge is 780 where 480 was asked, so the pointer at 1100 stands 320 pixels into the
    // window, just as 800 does in a window at 480. Escape is written for pass 10 because the
    // scripted run below holds it from its last pass on.
    writeText(demo, "tarnive-demo 1\nscreen 1920x1080\npass 1-9 pointer 1100,400 window 780,180 960x720\n"
                    "pass 10 pointer 1100,400 keys ESC window 780,180 960x720\nend 10\n");
    const std::string placed = scratchPath("placed.frames");
    const std::string shifted = scratchPath("shifted.frames");
    const RemovedAtEnd removed{{demo, placed, shifted}};
    ASSERT_EQ(capture("--play " + demo + " --frames " + placed).status, 0);
    ASSERT_EQ(capture("--pointer 800,400 --passes 10 --frames " + shifted).status, 0);
    // Without a size check two empty files would count as equal.
    EXPECT_EQ(readFile(placed).size(), 10u * 230400);
    EXPECT_TRUE(readFile(placed) == readFile(shifted));
}

// A window line may put the left edge anywhere a coordinate goes: at the end of the range the
// played window's far edge would pass it, and the place is shifted back onto the range instead.
TEST(DemoFile, AWindowAtTheEndOfTheCoordinatesPlays) {
    const std::string demo = scratchPath("far.demo");
    const RemovedAtEnd removed{{demo}};
    writeText(demo, "tarnive-demo 1\nscreen 1920x1080\npass 1-4 pointer 1100,400 window 2147483647,2147483647 960x720\n"
                    "pass 5 pointer 1100,400 keys ESC window 2147483647,2147483647 960x720\nend 5\n");
    // 2147483647 plus the width of 960 does not fit an int. The run has to end normally and
    // without a message; where the window finally stands is not checked.
    const ToolRun run = capture("--play " + demo);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

TEST(DemoFile, AStillRunTakesAFewLines) {
    const std::string demo = scratchPath("still.demo");
    const RemovedAtEnd removed{{demo}};
    ASSERT_EQ(capture("--pointer 1000,500 --passes 1500 --record " + demo).status, 0);
    // Passes with the same input share one line, so 1500 passes need two: the last one stands
    // alone because Escape is held in it.
    EXPECT_EQ(readFile(demo), "tarnive-demo 1\nscreen 1920x1080\npass 1-1499 pointer 1000,500\n"
                              "pass 1500 pointer 1000,500 keys ESC\nend 1500\n");
}

}  // namespace

namespace {

// The benchmark's demo is a file the tool takes, and its run ends where the file says.
TEST(DemoFile, TheShippedBenchmarkDemoPlays) {
    const std::string again = scratchPath("tour.demo");
    const RemovedAtEnd removed{{again}};
    // The directory macro has to be a string literal, as the compiler joins it to the text around
    // it.
    const ToolRun run = capture("--play " TARNIVE_SOURCE_DIR "/bench/tour.demo --record " + again);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string shipped = readFile(TARNIVE_SOURCE_DIR "/bench/tour.demo");
    // Its comment lines aside, it is what the playback records.
    while (shipped.find("\n#") != std::string::npos) {
        const size_t at = shipped.find("\n#");
        // Removes from the # through the line break that ends its line and keeps the break before
        // it, so a comment on the following line is found in the next round. In "a\n#b\nc" the
        // search gives 1 and the end is 4, so 3 characters go from position 2 and "a\nc" remains.
        shipped.erase(at + 1, shipped.find('\n', at + 1) - at);
    }
    // An exact match, so the shipped file has to keep to the writer's own form: a blank line, or
    // two equal runs left apart, would fail here although the reader may take it.
    EXPECT_EQ(readFile(again), shipped);
}

}  // namespace
