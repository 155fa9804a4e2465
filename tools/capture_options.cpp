#include "tools/capture_options.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/common/fault_injection.h"
#include "platform/win32.h"
#include "tools/icon_writer.h"

namespace {

const char usageText[] =
    "usage: tarnive-capture [--screen WxH] [--pointer X,Y[@P]]... [--key NAME@P[-Q]]... [--passes N]\n"
    "       [--fail OP[@K]]... [--png FILE] [--gif FILE] [--raw FILE] [--frames FILE] [--trace]\n"
    "       [--icon SIZE:FILE]...\n"
    "       [--help]\n"
    "       keys: ESC F1 F2 F3 F4 F5 M LBUTTON RBUTTON\n";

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

bool parseScreen(const std::string& text, CaptureOptions* options) {
    const size_t cross = text.find('x');
    long width = 0;
    long height = 0;
    if (cross == std::string::npos || !parseNumber(text.substr(0, cross), 1, 65535, &width) ||
        !parseNumber(text.substr(cross + 1), 1, 65535, &height)) {
        return false;
    }
    options->screenWidth = static_cast<int>(width);
    options->screenHeight = static_cast<int>(height);
    return true;
}

// X,Y[@P]: the pointer at screen pixel (X, Y) from pass P on.
bool parsePointer(const std::string& text, CaptureOptions* options) {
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
    options->pointerSteps.push_back(CapturePointerStep{static_cast<int>(x), static_cast<int>(y), pass});
    return true;
}

const struct {
    const char* name;
    int virtualKey;
} keys[] = {{"ESC", VK_ESCAPE}, {"F1", VK_F1}, {"F2", VK_F2},           {"F3", VK_F3},          {"F4", VK_F4},
            {"F5", VK_F5},      {"M", 'M'},    {"LBUTTON", VK_LBUTTON}, {"RBUTTON", VK_RBUTTON}};

int virtualKeyNamed(const std::string& name) {
    for (const auto& key : keys) {
        if (name == key.name) {
            return key.virtualKey;
        }
    }
    return 0;
}

// NAME@P[-Q]: the key held during passes P..Q.
bool parseKey(const std::string& text, CaptureOptions* options) {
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
    options->keyHolds.push_back(CaptureKeyHold{virtualKey, from, to});
    return true;
}

// OP[@K]: the K-th call of the operation fails, in the form every backend with failures reads.
bool parseFail(const std::string& text, CaptureOptions* options) {
    std::string operation;
    int nth = 0;
    if (!fault_injection::readWritten(text.c_str(), &operation, &nth)) {
        return false;
    }
    options->faults.push_back(CaptureFault{operation, nth});
    return true;
}

// SIZE:FILE: a SIZExSIZE icon of the last shown picture written to FILE.
bool parseIcon(char* text, CaptureOptions* options) {
    char* colon = std::strchr(text, ':');
    long size = 0;
    if (colon == nullptr || colon[1] == '\0' ||
        !parseNumber(std::string(text, colon), smallestIconSize, largestIconSize, &size)) {
        return false;
    }
    options->icons.push_back(CaptureIcon{static_cast<int>(size), colon + 1});
    return true;
}

// The option and its value; false when the option is unknown or the value does not fit it.
bool parseValued(const std::string& option, char* value, CaptureOptions* options) {
    if (option == "--screen") {
        return parseScreen(value, options);
    }
    if (option == "--pointer") {
        return parsePointer(value, options);
    }
    if (option == "--key") {
        return parseKey(value, options);
    }
    if (option == "--passes") {
        return parsePass(value, &options->passes);
    }
    if (option == "--fail") {
        return parseFail(value, options);
    }
    if (option == "--icon") {
        return parseIcon(value, options);
    }
    const char** path = option == "--png"      ? &options->pngPath
                        : option == "--raw"    ? &options->rawPath
                        : option == "--frames" ? &options->framesPath
                        : option == "--gif"    ? &options->gifPath
                                               : nullptr;
    if (path == nullptr) {
        return false;
    }
    *path = value;
    return true;
}

int usageError() {
    printCaptureUsage(stderr);
    return captureUsageError;
}

}  // namespace

void printCaptureUsage(FILE* out) { std::fputs(usageText, out); }

int parseCaptureOptions(int argc, char** argv, CaptureOptions* options) {
    for (int index = 1; index < argc; ++index) {
        const std::string option = argv[index];
        if (option == "--help" || option == "-h") {
            return captureHelp;
        }
        if (option == "--trace") {
            options->trace = true;
            continue;
        }
        if (index + 1 >= argc) {
            return usageError();
        }
        char* value = argv[++index];
        if (!parseValued(option, value, options)) {
            std::fprintf(stderr, "tarnive-capture: cannot use %s %s\n", option.c_str(), value);
            return usageError();
        }
    }
    return captureParsed;
}

const char* captureKeyName(int virtualKey) {
    for (const auto& key : keys) {
        if (virtualKey == key.virtualKey) {
            return key.name;
        }
    }
    return nullptr;
}
