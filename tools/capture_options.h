// The capture tool's command line: what to script on the simulated desktop and which files to
// write. Parsing only records; the caller hands the script to the simulated desktop, so parsing
// any number of argument lists in one process leaves no trace.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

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

struct CaptureOptions {
    int screenWidth = 1920;
    int screenHeight = 1080;
    int passes = 1;
    const char* pngPath = nullptr;
    const char* rawPath = nullptr;
    const char* framesPath = nullptr;
    const char* gifPath = nullptr;
    bool trace = false;
    std::vector<CapturePointerStep> pointerSteps;  // in command-line order
    std::vector<CaptureKeyHold> keyHolds;
    std::vector<CaptureFault> faults;
    std::vector<CaptureIcon> icons;  // --icon SIZE:FILE, in command-line order
};

enum CaptureParse { captureParsed = 0, captureUsageError = 2, captureHelp = 3 };

int parseCaptureOptions(int argc, char** argv, CaptureOptions* options);
// captureParsed, captureHelp (--help or -h), or captureUsageError once the reason and the usage
// are on standard error. The paths point into argv.
void printCaptureUsage(FILE* out);
const char* captureKeyName(int virtualKey);
// The name --key takes for the key, or null for a key it does not take.
