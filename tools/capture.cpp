// tarnive-capture: runs the program on the simulated desktop with scripted input, and writes what
// it showed. Every message box is printed on standard output as "CAPTION: TEXT".
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/fault_injection.h"
#include "platform/sim/sim_control.h"
#include "platform/win32.h"
#include "tools/gif_writer.h"
#include "tools/png_writer.h"

namespace {

const char usageLine[] =
    "usage: tarnive-capture [--screen WxH] [--pointer X,Y[@P]]... [--key NAME@P[-Q]]... [--passes N]\n"
    "       [--fail OP[@K]]... [--png FILE] [--gif FILE] [--raw FILE] [--frames FILE] [--trace]\n"
    "       keys: ESC F1 F2 F3 F4 F5 M LBUTTON RBUTTON\n";

struct Options {
    int screenWidth = 1920;
    int screenHeight = 1080;
    int passes = 1;
    const char* pngPath = nullptr;
    const char* rawPath = nullptr;
    const char* framesPath = nullptr;
    const char* gifPath = nullptr;
    bool trace = false;
};

// A whole decimal number filling the text, within [low, high].
bool parseNumber(const std::string& text, long low, long high, long* value) {
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-')) {
        return false;
    }
    *value = parsed;
    return true;
}

bool parsePass(const std::string& text, int* pass) {
    long value = 0;
    if (!parseNumber(text, 1, INT_MAX - 1, &value)) {
        return false;
    }
    *pass = static_cast<int>(value);
    return true;
}

bool parseScreen(const std::string& text, Options& options) {
    const size_t cross = text.find('x');
    long width = 0;
    long height = 0;
    if (cross == std::string::npos || !parseNumber(text.substr(0, cross), 1, 65535, &width) ||
        !parseNumber(text.substr(cross + 1), 1, 65535, &height)) {
        return false;
    }
    options.screenWidth = static_cast<int>(width);
    options.screenHeight = static_cast<int>(height);
    return true;
}

// X,Y[@P]: the pointer at screen pixel (X, Y) from pass P on.
bool parsePointer(const std::string& text) {
    const size_t at = text.find('@');
    const std::string position = text.substr(0, at);
    const size_t comma = position.find(',');
    long x = 0;
    long y = 0;
    int pass = 1;
    if (comma == std::string::npos || !parseNumber(position.substr(0, comma), INT_MIN, INT_MAX, &x) ||
        !parseNumber(position.substr(comma + 1), INT_MIN, INT_MAX, &y)) {
        return false;
    }
    if (at != std::string::npos && !parsePass(text.substr(at + 1), &pass)) {
        return false;
    }
    sim::setPointer(static_cast<int>(x), static_cast<int>(y), pass);
    return true;
}

int virtualKeyNamed(const std::string& name) {
    static const struct {
        const char* name;
        int virtualKey;
    } keys[] = {{"ESC", VK_ESCAPE}, {"F1", VK_F1}, {"F2", VK_F2},           {"F3", VK_F3},          {"F4", VK_F4},
                {"F5", VK_F5},      {"M", 'M'},    {"LBUTTON", VK_LBUTTON}, {"RBUTTON", VK_RBUTTON}};
    for (const auto& key : keys) {
        if (name == key.name) {
            return key.virtualKey;
        }
    }
    return 0;
}

// NAME@P[-Q]: the key held during passes P..Q.
bool parseKey(const std::string& text) {
    const size_t at = text.find('@');
    if (at == std::string::npos) {
        return false;
    }
    const int virtualKey = virtualKeyNamed(text.substr(0, at));
    const std::string passes = text.substr(at + 1);
    const size_t dash = passes.find('-');
    int from = 0;
    int to = 0;
    if (virtualKey == 0 || !parsePass(passes.substr(0, dash), &from)) {
        return false;
    }
    to = from;
    if (dash != std::string::npos && (!parsePass(passes.substr(dash + 1), &to) || to < from)) {
        return false;
    }
    sim::holdKey(virtualKey, from, to);
    return true;
}

// OP[@K]: the K-th call of the operation fails.
bool parseFail(const std::string& text) { return fault_injection::failCallWritten(text.c_str()); }

bool parseOptions(int argc, char** argv, Options& options) {
    for (int index = 1; index < argc; ++index) {
        const std::string option = argv[index];
        if (option == "--trace") {
            options.trace = true;
            continue;
        }
        if (index + 1 >= argc) {
            return false;
        }
        const std::string value = argv[++index];
        bool ok = true;
        if (option == "--screen") {
            ok = parseScreen(value, options);
        } else if (option == "--pointer") {
            ok = parsePointer(value);
        } else if (option == "--key") {
            ok = parseKey(value);
        } else if (option == "--passes") {
            ok = parsePass(value, &options.passes);
        } else if (option == "--fail") {
            ok = parseFail(value);
        } else if (option == "--png") {
            options.pngPath = argv[index];
        } else if (option == "--raw") {
            options.rawPath = argv[index];
        } else if (option == "--frames") {
            options.framesPath = argv[index];
        } else if (option == "--gif") {
            options.gifPath = argv[index];
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "tarnive-capture: cannot use %s %s\n", option.c_str(), value.c_str());
            return false;
        }
    }
    return true;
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
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fputs(usageLine, stderr);
        return 2;
    }
    sim::setScreen(options.screenWidth, options.screenHeight);
    sim::holdKey(VK_ESCAPE, options.passes, INT_MAX);
    sim::setTrace(options.trace ? stderr : nullptr);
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
