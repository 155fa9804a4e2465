/*
 * Turns the command line into a CaptureOptions, and prints the usage and help texts.
 * parseCaptureOptions walks the words once: takesValue decides whether a word is an option with a
 * value, and readValue passes that value to the reader for its option. A reader answers with a
 * reason text, empty on success, and the first reason stops the walk and becomes the error
 * message. File paths are stored as pointers into argv, not copied, so argv must outlive the
 * options. After an early return the options may be partly filled.
 */
#include "tools/capture_options.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/common/fault_injection.h"
#include "tools/icon_writer.h"

namespace {

// Printed alone after a usage error and as the head of the full help. A new option has to be added
// here, in printCaptureHelp's text, in takesValue or pathOf, and in readValue.
const char usageText[] =
    "usage: tarnive-capture [--screen WxH] [--passes N] [--pointer X,Y[@P]]...\n"
    "                       [--key NAME@P[-Q]]... [--fail OP[@K]]... [--png FILE]\n"
    "                       [--gif FILE] [--raw FILE] [--frames FILE]\n"
    "                       [--icon SIZE:FILE]... [--record FILE] [--play FILE]\n"
    "                       [--trace] [--help] [--version]\n";

// The names --key takes, a demo's key names, in their order.
std::string keyNames() {
    // One blank goes before every name but the first, so the result has none at either end. It
    // serves both the help text and the reason for an unknown key.
    std::string names;
    for (int order = 0; order < demo_file::maxKeys; ++order) {
        names += names.empty() ? "" : " ";
        names += demo_file::keyNameAt(order);
    }
    return names;
}

// "WHAT must be LOW to HIGH"; the reason a number out of its range or no number at all gives.
std::string rangeReason(const char* what, long low, long high) {
    // An empty WHAT drops the blank as well: --passes passes one, so a value of 0 is reported as
    // "--passes 0: must be 1 to ..." with no doubled space.
    return std::string(what) + (*what != '\0' ? " " : "") + "must be " + std::to_string(low) + " to " +
           std::to_string(high);
}

// A whole decimal number filling the text, within [low, high]: digits with an optional leading
// minus, no plus sign or space.
bool readNumber(const std::string& text, long low, long high, long* value) {
    // The index of the first expected digit, 1 after a minus. For "-" alone it equals the length,
    // and for an empty text both are 0, so the next check refuses either. That check is needed
    // because strtol itself skips leading white space and accepts a plus sign.
    const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (digits >= text.size() || !std::isdigit(static_cast<unsigned char>(text[digits]))) {
        return false;
    }
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // A leftover character refuses texts such as "12x". The errno test matters where long is as
    // narrow as int: an overflowing number is then clamped to INT_MAX, which the range test alone
    // would accept as a coordinate.
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) {
        return false;
    }
    *value = parsed;
    return true;
}

// A pass or a call number; the reason when the text is none.
std::string readPass(const std::string& text, const char* what, int* pass) {
    // Passes and calls count from 1, so 0 and negative numbers are refused. On failure the target
    // keeps its old value.
    long value = 0;
    if (!readNumber(text, 1, captureLastPass, &value)) {
        return rangeReason(what, 1, captureLastPass);
    }
    *pass = static_cast<int>(value);
    return std::string();
}

// Takes the whole int range, negatives included, so a pointer may be placed off the screen; the
// range check is what makes the narrowing cast lossless.
std::string readCoordinate(const std::string& text, const char* what, int* coordinate) {
    long value = 0;
    if (!readNumber(text, INT_MIN, INT_MAX, &value)) {
        return rangeReason(what, INT_MIN, INT_MAX);
    }
    *coordinate = static_cast<int>(value);
    return std::string();
}

// Each reader below takes an option's value and gives the reason it cannot use it, or an empty
// text once the value is recorded.

// WxH.
std::string readScreen(const std::string& text, CaptureOptions* options) {
    // The first x splits the text, so "640x480x2" leaves "480x2" as the height, which readNumber
    // refuses.
    const size_t cross = text.find('x');
    if (cross == std::string::npos) {
        return "must be WIDTHxHEIGHT";
    }
    long width = 0;
    long height = 0;
    if (!readNumber(text.substr(0, cross), 1, demo_file::maxScreenSide, &width)) {
        return rangeReason("width", 1, demo_file::maxScreenSide);
    }
    if (!readNumber(text.substr(cross + 1), 1, demo_file::maxScreenSide, &height)) {
        return rangeReason("height", 1, demo_file::maxScreenSide);
    }
    // Stored once both sides have passed, so a bad height does not leave a new width beside the
    // old height.
    options->screenWidth = static_cast<int>(width);
    options->screenHeight = static_cast<int>(height);
    return std::string();
}

// X,Y[@P]: the pointer at screen pixel (X, Y) from pass P on.
std::string readPointer(const std::string& text, CaptureOptions* options) {
    // Without an @ this is npos, and the substr below then takes the whole text. "700,400@3" gives
    // the position "700,400" and pass 3.
    const size_t at = text.find('@');
    const std::string position = text.substr(0, at);
    const size_t comma = position.find(',');
    if (comma == std::string::npos) {
        return "must be X,Y or X,Y@P";
    }
    // The 1 is the pass used when no @P is given.
    CapturePointerStep step = {0, 0, 1};
    std::string reason = readCoordinate(position.substr(0, comma), "x", &step.x);
    if (reason.empty()) {
        reason = readCoordinate(position.substr(comma + 1), "y", &step.y);
    }
    if (reason.empty() && at != std::string::npos) {
        reason = readPass(text.substr(at + 1), "pass", &step.fromPass);
    }
    // A step is added only when every part was read. Steps keep their command-line order, and
    // repeating the option adds another.
    if (reason.empty()) {
        options->pointerSteps.push_back(step);
    }
    return reason;
}

// NAME@P[-Q]: the key held during passes P..Q.
std::string readKey(const std::string& text, CaptureOptions* options) {
    const size_t at = text.find('@');
    if (at == std::string::npos || at == 0) {
        return "must be NAME@P or NAME@P-Q";
    }
    const std::string name = text.substr(0, at);
    // keyOfName's 0 is taken to mean that no key has this name.
    CaptureKeyHold hold = {demo_file::keyOfName(name), 0, 0};
    if (hold.virtualKey == 0) {
        return "no key " + name + "; the keys are " + keyNames();
    }
    const std::string passes = text.substr(at + 1);
    // The first dash splits the passes, so a minus sign is never read as part of the first number:
    // "F1@-3" has an empty first pass and "F1@2--3" a last pass of -3, and both are refused.
    const size_t dash = passes.find('-');
    if (dash == std::string::npos) {
        const std::string reason = readPass(passes, "pass", &hold.fromPass);
        // A single pass P is stored as the hold P to P, since both ends of a hold are inclusive.
        hold.toPass = hold.fromPass;
        if (reason.empty()) {
            options->keyHolds.push_back(hold);
        }
        return reason;
    }
    std::string reason = readPass(passes.substr(0, dash), "first pass", &hold.fromPass);
    if (reason.empty()) {
        reason = readPass(passes.substr(dash + 1), "last pass", &hold.toPass);
    }
    // Equal passes are allowed: "F1@4-4" means the same as "F1@4".
    if (reason.empty() && hold.toPass < hold.fromPass) {
        reason = "last pass " + std::to_string(hold.toPass) + " comes before first pass " +
                 std::to_string(hold.fromPass);
    }
    if (reason.empty()) {
        options->keyHolds.push_back(hold);
    }
    return reason;
}

// OP[@K]: the K-th call of the operation fails, read by the reader every backend with failures
// uses; the operation's name is looked at first, to say which of the two is wrong.
std::string readFail(const std::string& text, CaptureOptions* options) {
    const std::string name = text.substr(0, text.find('@'));
    if (name.empty()) {
        return "must be OP or OP@K";
    }
    if (!fault_injection::isOperation(name.c_str())) {
        return "no operation " + name + "; tarnive-capture --help lists them";
    }
    CaptureFault fault = {std::string(), 0};
    // The whole text is read again here, name included. As the name is already known to be good, a
    // failure is blamed on the call number.
    if (!fault_injection::readWritten(text.c_str(), &fault.operation, &fault.nthCall)) {
        return rangeReason("call number", 1, captureLastPass);
    }
    options->faults.push_back(fault);
    return std::string();
}

// SIZE:FILE: a SIZExSIZE icon of the last shown picture written to FILE.
std::string readIcon(char* text, CaptureOptions* options) {
    // Takes the argument itself rather than a copy, because the stored path points into it. The
    // first colon splits, so "64:a:b.png" writes a 64-pixel icon to "a:b.png".
    char* colon = std::strchr(text, ':');
    if (colon == nullptr) {
        return "must be SIZE:FILE";
    }
    long size = 0;
    if (!readNumber(std::string(text, colon), smallestIconSize, largestIconSize, &size)) {
        return rangeReason("size", smallestIconSize, largestIconSize);
    }
    if (colon[1] == '\0') {
        return "no file after the size";
    }
    options->icons.push_back(CaptureIcon{static_cast<int>(size), colon + 1});
    return std::string();
}

// The path an option names, or null for an option that takes none.
const char** pathOf(const std::string& option, CaptureOptions* options) {
    // Gives the address of the field, so one table serves both to recognise a path option and to
    // store its value. A repeated path option replaces the earlier path.
    return option == "--png"      ? &options->pngPath
           : option == "--raw"    ? &options->rawPath
           : option == "--frames" ? &options->framesPath
           : option == "--gif"    ? &options->gifPath
           : option == "--record" ? &options->recordPath
           : option == "--play"   ? &options->playPath
                                  : nullptr;
}

// Must accept exactly the options readValue handles: readValue ends by writing through pathOf's
// result without a null check, relying on this test having been made first.
bool takesValue(const std::string& option, CaptureOptions* options) {
    return option == "--screen" || option == "--pointer" || option == "--key" || option == "--passes" ||
           option == "--fail" || option == "--icon" || pathOf(option, options) != nullptr;
}

// The option's value recorded; the reason when it does not fit the option.
std::string readValue(const std::string& option, char* value, CaptureOptions* options) {
    // The options that a demo's input replaces. --icon is left out because it names an output and
    // may be combined with --play.
    const bool scripts = option == "--screen" || option == "--pointer" || option == "--key" || option == "--passes" ||
                         option == "--fail";
    // Remembers the first such option for the conflict message. String literals are stored because
    // the option text is a local of the parsing loop and would be gone by the time the message is
    // built.
    if (scripts && options->scriptOption == nullptr) {
        options->scriptOption = option == "--screen" ? "--screen" : option == "--pointer" ? "--pointer"
                                : option == "--key"  ? "--key" : option == "--passes"  ? "--passes" : "--fail";
    }
    if (option == "--screen") {
        return readScreen(value, options);
    }
    if (option == "--pointer") {
        return readPointer(value, options);
    }
    if (option == "--key") {
        return readKey(value, options);
    }
    if (option == "--passes") {
        return readPass(value, "", &options->passes);
    }
    if (option == "--fail") {
        return readFail(value, options);
    }
    if (option == "--icon") {
        return readIcon(value, options);
    }
    *pathOf(option, options) = value;
    return std::string();
}

// A word as a reason names it: the empty word as "".
std::string shown(const std::string& word) { return word.empty() ? "\"\"" : word; }

// A word that is not one of the options.
std::string strayReason(const std::string& word) {
    // A lone "-" counts as a stray word, not as an unknown option; an empty argument is reported
    // as "\"\": not an option".
    return shown(word) + (word.size() > 1 && word[0] == '-' ? ": unknown option" : ": not an option");
}

// The words, wrapped after the column, each line indented.
void printWrapped(FILE* out, const std::vector<const char*>& words, const char* indent, size_t column) {
    size_t used = 0;
    for (const char* word : words) {
        // The 1 is the blank before the word. A line's first word skips the test, so a word wider
        // than the column gets its own line instead of an endless break or an empty line before
        // it.
        if (used != 0 && used + 1 + std::strlen(word) > column) {
            std::fputc('\n', out);
            used = 0;
        }
        used += static_cast<size_t>(std::fprintf(out, "%s%s", used == 0 ? indent : " ", word));
    }
    std::fputc('\n', out);
}

}  // namespace

void printCaptureUsage(FILE* out) { std::fputs(usageText, out); }

void printCaptureHelp(FILE* out) {
    // A fresh options object supplies the defaults quoted in the text, so the help follows any
    // change to them.
    const CaptureOptions defaults;
    printCaptureUsage(out);
    std::fprintf(out,
                 "\n"
                 "Runs the demo on a simulated desktop with scripted input and writes what it\n"
                 "showed. Every message box is printed on standard output as \"CAPTION: TEXT\".\n"
                 "\n"
                 "  --screen WxH       the screen, 1 to %d pixels a side (default %dx%d)\n"
                 "  --passes N         N passes: Escape is held from pass N on (default %d)\n"
                 "  --pointer X,Y[@P]  the pointer at screen point X,Y from pass P (default 1)\n"
                 "                     on; before, at the screen's centre\n"
                 "  --key NAME@P[-Q]   the key held during passes P to Q (default: pass P only)\n"
                 "  --fail OP[@K]      the K-th call (default: the first) of platform operation\n"
                 "                     OP fails\n"
                 "  --png FILE         the last picture a window showed, as PNG\n"
                 "  --gif FILE         every picture a window showed, animated, 25 a second\n"
                 "  --raw FILE         the last frame transferred: 320x240 RGB, bottom row first\n"
                 "  --frames FILE      every frame transferred, one after another\n"
                 "  --icon SIZE:FILE   a SIZExSIZE PNG icon (%d to %d) of the last picture shown:\n"
                 "                     its centred square, averaged down\n"
                 "  --record FILE      the run's input as a demo file (tarnive --play takes it)\n"
                 "  --play FILE        the input, screen size and window places from a demo file\n"
                 "                     (made by --record or tarnive --record), instead of\n"
                 "                     --screen, --passes, --pointer, --key and --fail\n"
                 "  --trace            every platform call on standard error\n"
                 "  -h, --help         this help\n"
                 "  --version          the version\n"
                 "--pointer, --key, --fail and --icon may be repeated. Passes and call numbers\n"
                 "run from 1 to %d; X and Y from %d to %d.\n"
                 "\n"
                 "Keys (NAME): %s\n"
                 "\n"
                 "Operations (OP), by the platform's names; gl counts every GL call:\n",
                 demo_file::maxScreenSide, defaults.screenWidth, defaults.screenHeight, defaults.passes,
                 smallestIconSize, largestIconSize, captureLastPass, INT_MIN, INT_MAX, keyNames().c_str());
    std::vector<const char*> operations;
    // Relies on the operations being numbered from 0 without gaps up to operationCount, as each
    // index is cast straight to an Operation.
    for (int index = 0; index < fault_injection::operationCount; ++index) {
        operations.push_back(fault_injection::nameOf(static_cast<fault_injection::Operation>(index)));
    }
    printWrapped(out, operations, "  ", 78);
    std::fputs("\n"
               "Exit status: the program's own (0), 1 when an output could not be written in\n"
               "full, 2 for a usage error (the reason and the usage on standard error) or a\n"
               "demo file it cannot read (\"cannot read demo FILE: line N: REASON\").\n",
               out);
}

int parseCaptureOptions(int argc, char** argv, CaptureOptions* options, std::string* error) {
    for (int index = 1; index < argc; ++index) {
        const std::string option = argv[index];
        // Help and version end the parse at once: later words are not looked at, but an error in
        // an earlier word has already won.
        if (option == "--help" || option == "-h") {
            return captureHelp;
        }
        if (option == "--version") {
            return captureVersion;
        }
        if (option == "--trace") {
            options->trace = true;
            continue;
        }
        if (!takesValue(option, options)) {
            *error = strayReason(option);
            return captureUsageError;
        }
        if (index + 1 >= argc) {
            *error = option + ": missing value";
            return captureUsageError;
        }
        // The next word is taken as the value even if it starts with a dash, which lets "--pointer
        // -5,10" work. It also means "--png --trace" names a file "--trace".
        char* value = argv[++index];
        const std::string reason = readValue(option, value, options);
        if (!reason.empty()) {
            *error = option + " " + shown(value) + ": " + reason;
            return captureUsageError;
        }
    }
    // Checked after the loop so that the order of the two options does not matter.
    if (options->playPath != nullptr && options->scriptOption != nullptr) {
        *error = std::string(options->scriptOption) + ": not with --play, whose demo gives the input";
        return captureUsageError;
    }
    return captureParsed;
}

const char* captureKeyName(int virtualKey) { return demo_file::keyName(virtualKey); }
