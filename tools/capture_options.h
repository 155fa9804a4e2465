// The capture tool's command line: what to script on the simulated desktop and which files to
// write. Parsing only records and prints nothing; the caller hands the script to the simulated
// desktop and prints any usage error, so parsing any number of argument lists in one process
// leaves no trace.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/common/demo_file.h"

struct CapturePointerStep {
    int x;
    int y;
    int fromPass;
};

struct CaptureKeyHold {
    int virtualKey;
    int fromPass;
    int toPass;
};

struct CaptureFault {
    std::string operation;
    int nthCall;
};

struct CaptureIcon {
    int size;
    const char* path;
};

// The values a default-constructed record holds are the tool's defaults, as --help lists them.
struct CaptureOptions {
    int screenWidth = 1920;
    int screenHeight = 1080;
    int passes = 1;
    const char* pngPath = nullptr;
    const char* rawPath = nullptr;
    const char* framesPath = nullptr;
    const char* gifPath = nullptr;
    const char* recordPath = nullptr;  // --record: the run's input saved as a demo
    const char* playPath = nullptr;    // --play: the input read from a demo
    const char* scriptOption = nullptr;  // the first option that scripts input (--screen, ...)
    bool trace = false;
    std::vector<CapturePointerStep> pointerSteps;  // in command-line order
    std::vector<CaptureKeyHold> keyHolds;
    std::vector<CaptureFault> faults;
    std::vector<CaptureIcon> icons;  // --icon SIZE:FILE, in command-line order
};

// The highest pass and call number an option takes, a demo's: Escape is held from the last pass
// up to INT_MAX, so there is always a pass after it.
constexpr int captureLastPass = demo_file::lastPass;

enum CaptureParse { captureParsed = 0, captureUsageError = 2, captureHelp = 3, captureVersion = 4 };

int parseCaptureOptions(int argc, char** argv, CaptureOptions* options, std::string* error);
// captureParsed; captureHelp (--help or -h) or captureVersion (--version), whichever comes first;
// or captureUsageError for the first word it cannot use, with the reason in *error: that word
// (and its value) and why, as in "--screen 0x100: width must be 1 to 65535". Words are read in
// order and a value is never read as an option. The paths point into argv.
void printCaptureUsage(FILE* out);
// The synopsis.
void printCaptureHelp(FILE* out);
// The synopsis, what the tool does, each option with its default, the key names, the operation
// names --fail takes and the exit statuses.
const char* captureKeyName(int virtualKey);
// The name --key takes for the key, or null for a key it does not take.
