#include "platform/common/demo_writing.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/common/demo_file.h"
#include "platform/common/demo_recording.h"
#include "platform/common/output_file.h"
#include "platform/common/pass_clock.h"

namespace demo_writing {

namespace {

const char* recordPath = nullptr;
bool written = false;

}  // namespace

bool targetWritable(const char* path, const char* program) {
    // A pipe or a device is not tried: opening it would already be the write (a reader at a
    // pipe's other end would see its end).
    struct stat status;
    if (stat(path, &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
        return true;
    }
    OutputFile output;
    openOutput(path, &output);
    const bool writable = !output.failed;
    if (!writable) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", program, path, output.reason.c_str());
    }
    abandonOutput(&output);
    return writable;
}

bool write(const char* path) {
    const std::string text = demo_file::write(demo_recording::finish(pass_clock::current()));
    return writeWholeFile(path, text.data(), text.size());
}

void record(const char* path) {
    recordPath = path;
    written = false;
    demo_recording::start();
}

bool finish() {
    if (recordPath == nullptr || written) {
        return true;
    }
    written = true;
    return write(recordPath);
}

}  // namespace demo_writing
