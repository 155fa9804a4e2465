// The capture tool's option parser on any argument list: the input's bytes split at each zero
// into arguments after the program's name. It must parse, ask for help or the version, or give a
// usage error with a reason that names the word; what it parses must lie within the options' ranges.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sim/sim_control.h"
#include "platform/win32.h"
#include "tools/capture_options.h"

namespace {

[[noreturn]] void broken(const std::string& rule) {
    std::fprintf(stderr, "parseCaptureOptions: %s\n", rule.c_str());
    std::abort();
}

bool isPass(int pass) { return pass >= 1 && pass <= captureLastPass; }

bool isHeldKey(int virtualKey) {
    for (int key : {VK_ESCAPE, VK_F1, VK_F2, VK_F3, VK_F4, VK_F5, static_cast<int>('M'), VK_LBUTTON, VK_RBUTTON}) {
        if (virtualKey == key) {
            return true;
        }
    }
    return false;
}

// A path must be one of the arguments themselves.
bool isArgument(const char* path, const std::vector<char*>& argv) {
    if (path == nullptr) {
        return true;
    }
    for (const char* argument : argv) {
        if (argument == path) {
            return true;
        }
    }
    return false;
}

void checkParsed(const CaptureOptions& options, const std::vector<char*>& argv) {
    const size_t values = argv.size() / 2;
    if (options.screenWidth < 1 || options.screenWidth > 65535 || options.screenHeight < 1 ||
        options.screenHeight > 65535) {
        broken("screen out of range");
    }
    if (!isPass(options.passes)) {
        broken("passes out of range");
    }
    if (options.pointerSteps.size() + options.keyHolds.size() + options.faults.size() > values) {
        broken("more script than option values");
    }
    for (const CapturePointerStep& step : options.pointerSteps) {
        if (!isPass(step.fromPass)) {
            broken("pointer pass out of range");
        }
    }
    for (const CaptureKeyHold& hold : options.keyHolds) {
        if (!isHeldKey(hold.virtualKey) || !isPass(hold.fromPass) || !isPass(hold.toPass) || hold.toPass < hold.fromPass) {
            broken("key hold out of range");
        }
    }
    for (const CaptureFault& fault : options.faults) {
        if (!sim::isOperation(fault.operation.c_str()) || !isPass(fault.nthCall)) {
            broken("failing call out of range");
        }
    }
    for (const char* path : {options.pngPath, options.rawPath, options.framesPath, options.gifPath}) {
        if (!isArgument(path, argv)) {
            broken("a path that is not an argument");
        }
    }
}

// A usage error names the word it could not use: the reason starts with one of the arguments (the
// empty one written ""), then ": " and why.
void checkReason(const std::string& reason, const std::vector<std::string>& arguments) {
    for (size_t index = 1; index < arguments.size(); ++index) {
        const std::string word = arguments[index].empty() ? "\"\"" : arguments[index];
        if (reason.compare(0, word.size(), word) == 0 && reason.size() > word.size() + 2 &&
            (reason[word.size()] == ':' || reason[word.size()] == ' ')) {
            return;
        }
    }
    broken("a reason that names no argument: " + reason);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments = {"tarnive-capture"};
    std::string current;
    for (size_t index = 0; index < size; ++index) {
        if (data[index] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[index]));
        }
    }
    if (!current.empty()) {
        arguments.push_back(current);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(&argument[0]);
    }
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);
    CaptureOptions options;
    std::string error;
    const int result = parseCaptureOptions(argc, argv.data(), &options, &error);
    argv.pop_back();
    if (result != captureParsed && result != captureUsageError && result != captureHelp && result != captureVersion) {
        broken("result " + std::to_string(result));
    }
    if (result == captureParsed) {
        checkParsed(options, argv);
    }
    if ((result == captureUsageError) != !error.empty()) {
        broken("a reason without a usage error, or a usage error without one");
    }
    if (result == captureUsageError) {
        checkReason(error, arguments);
    }
    return 0;
}
