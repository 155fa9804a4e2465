// The capture tool's command line and the files it writes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/common/fault_injection.h"
#include "tests/scenario/capture_run.h"
#include "tools/capture_options.h"

namespace {

// What parseCaptureOptions records of an argument list, written as the tests below expect it.
std::string parsed(const std::string& arguments) {
    // Stands where argv holds the program name, so the first real argument is at index 1.
    std::vector<std::string> words = {"tarnive-capture"};
    std::istringstream split(arguments);
    // Splits at white space and knows no shell quoting. Cases that need an empty word or a leading
    // blank therefore go through capture, where the shell reads the quotes.
    for (std::string word; split >> word;) {
        words.push_back(word);
    }
    // The pointers are taken once the word list is complete: a later push_back could move the
    // strings and leave argv pointing at freed memory.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(&word[0]);
    }
    // Ends argv with a null as main's does; the count passed below is that of the words and leaves
    // it out.
    argv.push_back(nullptr);
    CaptureOptions options;
    std::string error;
    const int result = parseCaptureOptions(static_cast<int>(words.size()), argv.data(), &options, &error);
    // A refusal comes back as text too, so a case that fails shows the parser's reason in place of
    // the options it expected.
    if (result != captureParsed) {
        return "result " + std::to_string(result) + ": " + error;
    }
    std::ostringstream out;
    // Screen and passes are written for each list, the rest just when recorded, so an exact match
    // also proves that nothing else was set. For "--key F5@3" the one hold has 3 at both ends and
    // gives "1920x1080 passes 1 key F5@3-3".
    out << options.screenWidth << "x" << options.screenHeight << " passes " << options.passes;
    for (const CapturePointerStep& step : options.pointerSteps) {
        out << " pointer " << step.x << "," << step.y << "@" << step.fromPass;
    }
    for (const CaptureKeyHold& hold : options.keyHolds) {
        out << " key " << captureKeyName(hold.virtualKey) << "@" << hold.fromPass << "-" << hold.toPass;
    }
    for (const CaptureFault& fault : options.faults) {
        out << " fail " << fault.operation << "@" << fault.nthCall;
    }
    for (const CaptureIcon& icon : options.icons) {
        out << " icon " << icon.size << ":" << icon.path;
    }
    // The paths come out in this fixed order, whatever their order on the command line; a null
    // path means that the option was not given.
    const struct {
        const char* name;
        const char* path;
    } paths[] = {{"png", options.pngPath},
                 {"gif", options.gifPath},
                 {"raw", options.rawPath},
                 {"frames", options.framesPath}};
    for (const auto& path : paths) {
        if (path.path != nullptr) {
            out << " " << path.name << " " << path.path;
        }
    }
    out << (options.trace ? " trace" : "");
    return out.str();
}

std::string usage() {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    printCaptureUsage(out);
    // The memory stream settles text and size when it is closed, so both are read after this. The
    // buffer then belongs to the caller, who copies it and frees it.
    std::fclose(out);
    const std::string usageText(text, size);
    std::free(text);
    return usageText;
}

// Checks the parser inside the test process, without running the tool. A repeated --screen
// replaces the earlier one, while pointers, keys, failures and icons add up in the order given. A
// pointer without a pass starts at pass 1, and a failure without a number means the first call.
// "512:b:c.png" splits at its first colon, and the word after --png is its value even when it
// looks like an option.
TEST(CaptureTool, TakesEveryValueUpToTheTopOfEachRange) {
    const struct {
        const char* arguments;
        const char* recorded;
    } cases[] = {
        {"", "1920x1080 passes 1"},
        {"--screen 1x1 --passes 1", "1x1 passes 1"},
        {"--screen 65535x65535", "65535x65535 passes 1"},
        {"--screen 800x600 --screen 1366x768", "1366x768 passes 1"},
        {"--passes 2147483646", "1920x1080 passes 2147483646"},
        {"--pointer 2147483647,-2147483648", "1920x1080 passes 1 pointer 2147483647,-2147483648@1"},
        {"--pointer -2147483648,2147483647@2147483646", "1920x1080 passes 1 pointer -2147483648,2147483647@2147483646"},
        {"--pointer 5,6@3 --pointer -7,0@2", "1920x1080 passes 1 pointer 5,6@3 pointer -7,0@2"},
        {"--key F1@2-2", "1920x1080 passes 1 key F1@2-2"},
        {"--key F5@3", "1920x1080 passes 1 key F5@3-3"},
        {"--key ESC@1-2147483646 --key RBUTTON@2147483646",
         "1920x1080 passes 1 key ESC@1-2147483646 key RBUTTON@2147483646-2147483646"},
        {"--key M@4 --key LBUTTON@1-9", "1920x1080 passes 1 key M@4-4 key LBUTTON@1-9"},
        {"--fail gl", "1920x1080 passes 1 fail gl@1"},
        {"--fail GetDC@2147483646 --fail SwapBuffers@1", "1920x1080 passes 1 fail GetDC@2147483646 fail SwapBuffers@1"},
        {"--png a.png --gif b.gif --raw c.raw --frames d.raw --trace",
         "1920x1080 passes 1 png a.png gif b.gif raw c.raw frames d.raw trace"},
        {"--png --raw", "1920x1080 passes 1 png --raw"},
        {"--icon 16:a.png --icon 512:b:c.png", "1920x1080 passes 1 icon 16:a.png icon 512:b:c.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parsed(c.arguments), c.recorded) << c.arguments;
    }
}

// Runs the real tool, so the shell turns '' into an empty word and ' 2' into a word with a leading
// blank. The reasons also show where a value is split: "0x1080" is width 0 and height 1080, so the
// width is blamed, and "1920x1080x1" leaves "1080x1" as the height, which is no number.
TEST(CaptureTool, RefusesAWordItCannotUseAndSaysWhichAndWhy) {
    // One past the top and below the bottom of each range, each malformed value, each word that
    // is no option: the reason on one line, then the usage.
    const struct {
        const char* arguments;
        const char* reason;
    } cases[] = {
        {"--screen 1920", "--screen 1920: must be WIDTHxHEIGHT"},
        {"--screen ''", "--screen \"\": must be WIDTHxHEIGHT"},
        {"--screen 0x1080", "--screen 0x1080: width must be 1 to 65535"},
        {"--screen 65536x100", "--screen 65536x100: width must be 1 to 65535"},
        {"--screen x1080", "--screen x1080: width must be 1 to 65535"},
        {"--screen +5x5", "--screen +5x5: width must be 1 to 65535"},
        {"--screen 100x65536", "--screen 100x65536: height must be 1 to 65535"},
        {"--screen 1920x", "--screen 1920x: height must be 1 to 65535"},
        {"--screen 1920x1080x1", "--screen 1920x1080x1: height must be 1 to 65535"},
        {"--pointer 10", "--pointer 10: must be X,Y or X,Y@P"},
        {"--pointer a,b", "--pointer a,b: x must be -2147483648 to 2147483647"},
        {"--pointer 2147483648,0", "--pointer 2147483648,0: x must be -2147483648 to 2147483647"},
        {"--pointer 0,-2147483649", "--pointer 0,-2147483649: y must be -2147483648 to 2147483647"},
        {"--pointer 1,2@0", "--pointer 1,2@0: pass must be 1 to 2147483646"},
        {"--pointer 1,2@2147483647", "--pointer 1,2@2147483647: pass must be 1 to 2147483646"},
        {"--key F1", "--key F1: must be NAME@P or NAME@P-Q"},
        {"--key @1", "--key @1: must be NAME@P or NAME@P-Q"},
        {"--key ESCAPE@1", "--key ESCAPE@1: no key ESCAPE; the keys are ESC F1 F2 F3 F4 F5 M LBUTTON RBUTTON"},
        {"--key F6@1", "--key F6@1: no key F6; the keys are ESC F1 F2 F3 F4 F5 M LBUTTON RBUTTON"},
        {"--key F1@0", "--key F1@0: pass must be 1 to 2147483646"},
        {"--key F1@2147483647", "--key F1@2147483647: pass must be 1 to 2147483646"},
        {"--key F1@-2", "--key F1@-2: first pass must be 1 to 2147483646"},
        {"--key LBUTTON@1-", "--key LBUTTON@1-: last pass must be 1 to 2147483646"},
        {"--key F1@1-2147483647", "--key F1@1-2147483647: last pass must be 1 to 2147483646"},
        {"--key F1@3-2", "--key F1@3-2: last pass 2 comes before first pass 3"},
        {"--passes 0", "--passes 0: must be 1 to 2147483646"},
        {"--passes 2147483647", "--passes 2147483647: must be 1 to 2147483646"},
        {"--passes x", "--passes x: must be 1 to 2147483646"},
        {"--passes 2x", "--passes 2x: must be 1 to 2147483646"},
        {"--passes ' 2'", "--passes  2: must be 1 to 2147483646"},
        {"--fail NoSuchCall", "--fail NoSuchCall: no operation NoSuchCall; tarnive-capture --help lists them"},
        {"--fail getdc@3", "--fail getdc@3: no operation getdc; tarnive-capture --help lists them"},
        {"--fail @3", "--fail @3: must be OP or OP@K"},
        {"--fail GetDC@0", "--fail GetDC@0: call number must be 1 to 2147483646"},
        {"--fail GetDC@2147483647", "--fail GetDC@2147483647: call number must be 1 to 2147483646"},
        {"--fail GetDC@1@2", "--fail GetDC@1@2: call number must be 1 to 2147483646"},
        {"--icon 48", "--icon 48: must be SIZE:FILE"},
        {"--icon 15:a.png", "--icon 15:a.png: size must be 16 to 512"},
        {"--icon 513:a.png", "--icon 513:a.png: size must be 16 to 512"},
        {"--icon :a.png", "--icon :a.png: size must be 16 to 512"},
        {"--icon 32:", "--icon 32:: no file after the size"},
        {"--bogus 1", "--bogus: unknown option"},
        {"--trace=1", "--trace=1: unknown option"},
        {"-x", "-x: unknown option"},
        {"--passes 2 stray", "stray: not an option"},
        {"-", "-: not an option"},
        {"''", "\"\": not an option"},
        {"--png", "--png: missing value"},
        {"--passes", "--passes: missing value"},
        {"--key F1@1 --screen", "--screen: missing value"},
        {"--passes --help", "--passes --help: must be 1 to 2147483646"},
        {"--bogus --help", "--bogus: unknown option"},
    };
    // Built in the test process by the function that prints the usage, so a change of its wording
    // needs no edit in the table.
    const std::string usageText = usage();
    // Searching backwards from position 0 can match just at the start, which makes this a prefix
    // test. It stops the test before an empty or wrong usage text is used as the expected value in
    // each case.
    ASSERT_EQ(usageText.rfind("usage: tarnive-capture ", 0), 0u);
    for (const auto& c : cases) {
        const ToolRun run = capture(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        // The whole of standard error is compared, so a second complaint or a missing usage fails
        // the case as well.
        EXPECT_EQ(run.err, "tarnive-capture: " + std::string(c.reason) + "\n" + usageText) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
    }
}

// The order of the words counts: "--trace --help --bogus" prints the help, while "--bogus --help"
// is refused in the test above.
TEST(CaptureTool, PrintsItsHelpOnStandardOutputWhenAsked) {
    // Help wins wherever it stands among the options, but a value is never taken for it.
    for (const char* arguments : {"--help", "-h", "--passes 2 -h", "--trace --help --bogus", "--help --version"}) {
        const ToolRun run = capture(arguments);
        EXPECT_EQ(run.status, 0) << arguments;
        // Just the beginning is compared: the usage, then a line break. What follows it is looked
        // at by the next test.
        EXPECT_EQ(run.out.rfind(usage() + "\n", 0), 0u) << arguments;
        EXPECT_EQ(run.err, "") << arguments;
    }
}

TEST(CaptureTool, HelpListsEveryOperationKeyAndDefault) {
    const ToolRun run = capture("--help");
    ASSERT_EQ(run.status, 0);
    // Each name as a whole word: every operation that --fail takes, so the list cannot fall behind.
    std::set<std::string> words;
    // Splitting at white space keeps any punctuation attached, so a name printed as "GetDC," would
    // not be found as "GetDC".
    std::istringstream split(run.out);
    for (std::string word; split >> word;) {
        words.insert(word);
    }
    // Walks the operations by number from 0, so one added to the enumeration is checked without an
    // edit here. This relies on the values having no gaps below operationCount.
    for (int index = 0; index < fault_injection::operationCount; ++index) {
        const char* name = fault_injection::nameOf(static_cast<fault_injection::Operation>(index));
        EXPECT_EQ(words.count(name), 1u) << name;
        // Listing a name is not enough: the parser must take it too, and without a number it must
        // record call 1.
        EXPECT_EQ(parsed(std::string("--fail ") + name), std::string("1920x1080 passes 1 fail ") + name + "@1");
    }
    // The line breaks on both sides pin the complete line, so a key added to the tool or dropped
    // from it shows up here.
    EXPECT_NE(run.out.find("\nKeys (NAME): ESC F1 F2 F3 F4 F5 M LBUTTON RBUTTON\n"), std::string::npos);
    // A fresh options object supplies the numbers, which ties the help text to the defaults the
    // parser really starts from.
    const CaptureOptions defaults;
    EXPECT_NE(run.out.find("(default " + std::to_string(defaults.screenWidth) + "x" +
                           std::to_string(defaults.screenHeight) + ")"),
              std::string::npos);
    EXPECT_NE(run.out.find("Escape is held from pass N on (default " + std::to_string(defaults.passes) + ")"),
              std::string::npos);
    EXPECT_NE(run.out.find("\nExit status: "), std::string::npos);
}

TEST(CaptureTool, PrintsItsVersion) {
    for (const char* arguments : {"--version", "--passes 3 --version --bogus"}) {
        const ToolRun run = capture(arguments);
        EXPECT_EQ(run.status, 0) << arguments;
        // The version is joined to the text by the compiler, so the macro has to be a string
        // literal.
        EXPECT_EQ(run.out, "tarnive-capture " TARNIVE_VERSION "\n") << arguments;
        EXPECT_EQ(run.err, "") << arguments;
    }
}

TEST(CaptureTool, HelpOrVersionThatCannotBeWrittenIsAFailure) {
    // A full disk: /dev/full takes no byte.
    const std::string err = scratchPath("stderr");
    for (const char* arguments : {"--help", "--version"}) {
        // The command is put together here because capture would redirect standard output to its
        // own scratch file.
        const int raw = std::system((std::string(TARNIVE_CAPTURE) + " " + arguments + " >/dev/full 2>" + err).c_str());
        // Status 1 keeps a failed write apart from the 2 of a refused argument. WEXITSTATUS means
        // something only after a normal exit, hence the order of the two tests.
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << arguments;
        EXPECT_EQ(readFile(err), "tarnive-capture: cannot write standard output: No space left on device\n")
            << arguments;
    }
    std::remove(err.c_str());
}

TEST(CaptureTool, WritesTheShownWindowAndTheTransferredFrame) {
    const std::string png = scratchPath("frame.png");
    const std::string raw = scratchPath("frame.raw");
    const ToolRun run = capture("--passes 1 --png " + png + " --raw " + raw);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    Picture picture;
    ASSERT_TRUE(decodePng(readFile(png), picture));
    EXPECT_EQ(picture.width, 960u);
    EXPECT_EQ(picture.height, 720u);
    const std::string frame = readFile(raw);
    // A frame is 320 x 240 pixels of 3 bytes. The test stops here on any other size because the
    // loops below index this string up to byte 230399.
    ASSERT_EQ(frame.size(), 230400u);
    // Each window pixel shows its buffer pixel: row y from the top is stored row 239 - y / 3.
    long mismatches = 0;
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                // The window is three times the frame in both directions, and the frame is stored
                // bottom row first. Window row 0 reads stored row 239, row 719 reads row 0, and
                // column 959 reads column 319. The cast matters where char is signed: a stored 200
                // would otherwise be -56 and differ from the picture's 200.
                const unsigned char expected = static_cast<unsigned char>(frame[((239 - y / 3) * 320 + x / 3) * 3 + channel]);
                // Differences are counted and checked once after the loops, since a check here
                // could print up to 2073600 failures for one wrong picture.
                mismatches += picture.rgb[(y * picture.width + x) * 3 + channel] != expected ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    std::remove(png.c_str());
    std::remove(raw.c_str());
}

TEST(CaptureTool, AppendsEveryTransferredFrameInPassOrder) {
    const std::string frames = scratchPath("frames.raw");
    const std::string raw = scratchPath("last.raw");
    const ToolRun run = capture("--passes 3 --frames " + frames + " --raw " + raw);
    EXPECT_EQ(run.status, 0);
    const std::string all = readFile(frames);
    // Must hold before the next line, where substr throws if the file is shorter than two frames.
    ASSERT_EQ(all.size(), 3u * 230400u);
    // The last third of the file, from byte 460800 on, has to be the frame that --raw keeps, which
    // shows that frames are appended and that --raw holds the last one.
    EXPECT_EQ(all.substr(2 * 230400), readFile(raw));
    std::remove(frames.c_str());
    std::remove(raw.c_str());
}

TEST(CaptureTool, ReportsBoxesOnStandardOutputAndWritesNoPictureWithoutAWindow) {
    // Nothing to show is said once on standard error and is no failure of the tool.
    const struct {
        const char* option;
        const char* message;
    } outputs[] = {{"--png", "no window showed a frame"}, {"--gif", "no window showed a frame"},
                   {"--raw", "no frame was transferred"}};
    for (const auto& output : outputs) {
        const std::string path = scratchPath("none");
        // With no number given, the first call of CreateWindowExA fails. No window opens, so there
        // is neither a shown picture nor a transferred frame to write.
        const ToolRun run = capture(std::string("--fail CreateWindowExA --passes 2 ") + output.option + " " + path);
        EXPECT_EQ(run.status, 0) << output.option;
        // The exit closes again, and the class that the failed opening gave back cannot be unregistered.
        EXPECT_EQ(run.out, "ERROR: Window Creation Error.\nSHUTDOWN ERROR: Could Not Unregister Class.\n") << output.option;
        EXPECT_EQ(run.err, std::string("tarnive-capture: ") + output.message + ", " + path + " not written\n") << output.option;
        // Not even an empty file may be left at the path.
        EXPECT_FALSE(std::ifstream(path).good()) << output.option;
    }
}

// F1 is held in pass 1, and the picture is taken from a run of two passes. It measures 320 x 240,
// one window pixel for each frame pixel, where the run on the default screen gives 960 x 720: the
// PNG follows the window's size and not a fixed one.
TEST(CaptureTool, ShowsTheRebuiltWindowAtItsScale) {
    const std::string png = scratchPath("small.png");
    const ToolRun run = capture("--screen 1366x768 --key F1@1 --passes 2 --png " + png);
    EXPECT_EQ(run.status, 0);
    Picture picture;
    ASSERT_TRUE(decodePng(readFile(png), picture));
    EXPECT_EQ(picture.width, 320u);
    EXPECT_EQ(picture.height, 240u);
    std::remove(png.c_str());
}

TEST(CaptureTool, TracesEveryPlatformCall) {
    const ToolRun run = capture("--passes 1 --trace");
    EXPECT_EQ(run.status, 0);
    // The trace goes to standard error. The opening parenthesis makes each match a call and not a
    // mere mention, and the search minds case, so "UnregisterClassA(" does not pass for
    // "RegisterClassA(". The order of the calls is not checked.
    for (const char* call : {"RegisterClassA(", "CreateWindowExA(", "wglMakeCurrent(", "glDrawPixels(", "SwapBuffers(",
                             "DestroyWindow(", "UnregisterClassA("}) {
        EXPECT_NE(run.err.find(call), std::string::npos) << call;
    }
}

}  // namespace
