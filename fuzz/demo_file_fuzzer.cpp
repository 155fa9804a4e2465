// The demo reader on any bytes. It must take the file or refuse it with "line N: REASON", N a line
// the file has (or the one after its last); what it takes must hold passes 1 to the end's count
// without a gap, and its written text must read back to the same text.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/common/demo_file.h"

namespace {

[[noreturn]] void broken(const std::string& rule) {
    std::fprintf(stderr, "demo_file::read: %s\n", rule.c_str());
    std::abort();
}

void checkRefusal(const char* data, size_t size, const std::string& reason) {
    size_t lines = 1;
    for (size_t index = 0; index < size; ++index) {
        lines += data[index] == '\n' ? 1 : 0;
    }
    const size_t colon = reason.find(": ");
    if (reason.compare(0, 5, "line ") != 0 || colon == std::string::npos || colon + 2 >= reason.size()) {
        broken("a refusal without its line and reason: " + reason);
    }
    const long line = std::strtol(reason.c_str() + 5, nullptr, 10);
    if (line < 1 || static_cast<size_t>(line) > lines) {
        broken("a refusal at a line the file does not have: " + reason);
    }
}

void checkTaken(const demo_file::Demo& demo) {
    int next = 1;
    for (const demo_file::PassRun& run : demo.runs) {
        if (run.firstPass != next || run.lastPass < run.firstPass || run.lastPass > demo_file::lastPass) {
            broken("runs that do not follow each other");
        }
        next = run.lastPass + 1;
    }
    if (demo.passes != next - 1 || demo.passes < 1 || demo.screenWidth < 1 || demo.screenHeight < 1) {
        broken("an end or a screen out of range");
    }
    const std::string text = demo_file::write(demo);
    demo_file::Demo again;
    std::string reason;
    if (!demo_file::read(text.data(), text.size(), &again, &reason)) {
        broken("its own text refused: " + reason);
    }
    if (demo_file::write(again) != text) {
        broken("its own text read back otherwise");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* bytes, size_t size) {
    const char* data = reinterpret_cast<const char*>(bytes);
    demo_file::Demo demo;
    std::string reason;
    if (demo_file::read(data, size, &demo, &reason)) {
        checkTaken(demo);
    } else {
        checkRefusal(data, size, reason);
    }
    return 0;
}
