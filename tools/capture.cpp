// tarnive-capture: runs the program on the simulated desktop with scripted input, and writes what
// it showed. Every message box is printed on standard output as "CAPTION: TEXT".
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/common/demo_file.h"
#include "platform/common/demo_playback.h"
#include "platform/common/demo_recording.h"
#include "platform/common/demo_writing.h"
#include "platform/common/output_file.h"
#include "platform/sim/sim_control.h"
#include "platform/win32.h"
#include "tools/capture_options.h"
#include "tools/gif_writer.h"
#include "tools/icon_writer.h"

namespace {

// Hands the parsed script to the simulated desktop, in command-line order.
void scriptRun(const CaptureOptions& options) {
    sim::setScreen(options.screenWidth, options.screenHeight);
    for (const CapturePointerStep& step : options.pointerSteps) {
        sim::setPointer(step.x, step.y, step.fromPass);
    }
    for (const CaptureKeyHold& hold : options.keyHolds) {
        sim::holdKey(hold.virtualKey, hold.fromPass, hold.toPass);
    }
    for (const CaptureFault& fault : options.faults) {
        sim::failCall(fault.operation.c_str(), fault.nthCall);
    }
    sim::holdKey(VK_ESCAPE, options.passes, INT_MAX);
    sim::setTrace(options.trace ? stderr : nullptr);
}

// The input of --play (the demo answers the program, as `tarnive --play` does), or of the
// command line.
bool scriptInput(const CaptureOptions& options) {
    if (options.playPath == nullptr) {
        scriptRun(options);
        return true;
    }
    demo_file::Demo demo;
    if (!demo_playback::load(options.playPath, "tarnive-capture", platform_backend::current(), &demo)) {
        return false;
    }
    demo_playback::start(demo, false);
    sim::setTrace(options.trace ? stderr : nullptr);
    return true;
}

void appendFrame(const unsigned char* bytes, int width, int height, void* user) {
    writeOutput(static_cast<OutputFile*>(user), bytes, static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
}

// Every swap adds what the window then showed, at its size, to the animation.
void appendGifFrame(int, void* user) {
    int width = 0;
    int height = 0;
    if (const unsigned char* image = sim::shownImage(&width, &height)) {
        addGifFrame(static_cast<GifWriter*>(user), image, width, height);
    }
}

void reportNothingShown(const char* what, const char* path) {
    std::fprintf(stderr, "tarnive-capture: %s, %s not written\n", what, path);
}

// A run without a frame is reported, not an error of the tool; true unless the file failed.
bool writeRaw(const char* path) {
    int size = 0;
    const unsigned char* bytes = sim::lastTransfer(&size);
    if (bytes == nullptr) {
        reportNothingShown("no frame was transferred", path);
        return true;
    }
    return writeWholeFile(path, bytes, static_cast<size_t>(size));
}

bool finishGif(GifWriter* gif, OutputFile* output) {
    bool hadFrames = true;
    if (gif != nullptr && !closeGif(gif, &hadFrames) && !hadFrames) {
        abandonOutput(output);
        reportNothingShown("no window showed a frame", output->path.c_str());
        return true;
    }
    return finishOutput(output);
}

// The message boxes' lines are an output too: a full disk or a closed pipe must not pass unseen.
bool finishStandardOutput() {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = sim::messageBoxOutputError() != 0 ? sim::messageBoxOutputError() : errno != 0 ? errno : EIO;
    if (flushed && !std::ferror(stdout)) {
        return true;
    }
    std::fprintf(stderr, "tarnive-capture: cannot write standard output: %s\n", std::strerror(error));
    return false;
}

}  // namespace

// WinMain's result, 1 when an output could not be written in full, 2 for a usage error.
int main(int argc, char** argv) {
    CaptureOptions options;
    std::string error;
    const int parsed = parseCaptureOptions(argc, argv, &options, &error);
    if (parsed == captureHelp) {
        printCaptureHelp(stdout);
        return finishStandardOutput() ? 0 : 1;
    }
    if (parsed == captureVersion) {
        std::puts("tarnive-capture " TARNIVE_VERSION);
        return finishStandardOutput() ? 0 : 1;
    }
    if (parsed != captureParsed) {
        std::fprintf(stderr, "tarnive-capture: %s\n", error.c_str());
        printCaptureUsage(stderr);
        return 2;
    }
    if (!scriptInput(options)) {
        return 2;
    }
    if (options.recordPath != nullptr) {
        demo_recording::start();
    }
    OutputFile frames;
    if (options.framesPath != nullptr) {
        openOutput(options.framesPath, &frames);
        sim::setTransferHook(appendFrame, &frames);
    }
    OutputFile gifFile;
    GifWriter* gif = nullptr;
    if (options.gifPath != nullptr) {
        openSeekableOutput(options.gifPath, &gifFile);
        // 4 hundredths of a second a frame: the spin turns 25 degrees a second.
        gif = gifFile.failed ? nullptr : openGif(&gifFile, 4);
        if (gif != nullptr) {
            sim::setSwapHook(appendGifFrame, gif);
        }
    }
    const int result = WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), 1);
    bool written = true;
    if (options.framesPath != nullptr) {
        written = finishOutput(&frames) && written;
    }
    if (options.gifPath != nullptr) {
        written = finishGif(gif, &gifFile) && written;
    }
    if (options.recordPath != nullptr) {
        written = demo_writing::write(options.recordPath) && written;
    }
    if (options.rawPath != nullptr) {
        written = writeRaw(options.rawPath) && written;
    }
    if (options.pngPath != nullptr) {
        written = writeShownPng(options.pngPath, 0) && written;
    }
    for (const CaptureIcon& icon : options.icons) {
        written = writeShownPng(icon.path, icon.size) && written;
    }
    written = finishStandardOutput() && written;
    return written ? result : 1;
}
