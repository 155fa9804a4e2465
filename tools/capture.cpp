// tarnive-capture: runs the program on the simulated desktop with scripted input, and writes what
// it showed. Every message box is printed on standard output as "CAPTION: TEXT".
#include <climits>
#include <cstdio>

#include "platform/sim/sim_control.h"
#include "platform/win32.h"
#include "tools/capture_options.h"
#include "tools/gif_writer.h"
#include "tools/png_writer.h"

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

void appendFrame(const unsigned char* bytes, int width, int height, void* user) {
    std::fwrite(bytes, 1, static_cast<size_t>(width) * static_cast<size_t>(height) * 3, static_cast<FILE*>(user));
}

// Every swap adds what the window then showed, at its size, to the animation.
void appendGifFrame(int, void* user) {
    int width = 0;
    int height = 0;
    if (const unsigned char* image = sim::shownImage(&width, &height)) {
        addGifFrame(static_cast<GifWriter*>(user), image, width, height);
    }
}

bool writeRaw(const char* path) {
    int size = 0;
    const unsigned char* bytes = sim::lastTransfer(&size);
    if (bytes == nullptr) {
        std::fprintf(stderr, "tarnive-capture: no frame was transferred, %s not written\n", path);
        return false;
    }
    FILE* out = std::fopen(path, "wb");
    const bool written = out != nullptr && std::fwrite(bytes, 1, static_cast<size_t>(size), out) == static_cast<size_t>(size);
    return (out != nullptr && std::fclose(out) == 0) && written;
}

bool writeShownImage(const char* path) {
    int width = 0;
    int height = 0;
    const unsigned char* image = sim::shownImage(&width, &height);
    if (image == nullptr) {
        std::fprintf(stderr, "tarnive-capture: no window showed a frame, %s not written\n", path);
        return false;
    }
    return writePng(path, image, width, height);
}

}  // namespace

int main(int argc, char** argv) {
    CaptureOptions options;
    const int parsed = parseCaptureOptions(argc, argv, &options);
    if (parsed == captureHelp) {
        printCaptureUsage(stdout);
        return 0;
    }
    if (parsed != captureParsed) {
        return 2;
    }
    scriptRun(options);
    FILE* frames = nullptr;
    if (options.framesPath != nullptr) {
        frames = std::fopen(options.framesPath, "wb");
        if (frames == nullptr) {
            std::fprintf(stderr, "tarnive-capture: cannot write %s\n", options.framesPath);
            return 1;
        }
        sim::setTransferHook(appendFrame, frames);
    }
    GifWriter* gif = nullptr;
    if (options.gifPath != nullptr) {
        // 4 hundredths of a second a frame: the spin turns 25 degrees a second.
        gif = openGif(options.gifPath, 4);
        if (gif == nullptr) {
            std::fprintf(stderr, "tarnive-capture: cannot write %s\n", options.gifPath);
            return 1;
        }
        sim::setSwapHook(appendGifFrame, gif);
    }
    const int result = WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), 1);
    bool written = true;
    if (frames != nullptr) {
        written = std::fclose(frames) == 0;
    }
    if (gif != nullptr && !closeGif(gif)) {
        written = false;
    }
    if (options.rawPath != nullptr && !writeRaw(options.rawPath)) {
        written = false;
    }
    if (options.pngPath != nullptr) {
        writeShownImage(options.pngPath);  // no image is reported, not an error of the tool
    }
    if (!written) {
        std::fprintf(stderr, "tarnive-capture: an output file could not be written\n");
    }
    return result;
}
