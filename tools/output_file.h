// An output of the capture tool, written whole or not at all. Where a regular file may be
// replaced, the bytes go to a temporary file in the target's folder, which is flushed to the disk
// and renamed over the target once complete; on any failure it is removed and an earlier file at
// the target stays as it was. Any other target that exists (a device, a pipe, a link such as
// /dev/stdout) is written in place and never replaced.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

struct OutputFile {
    std::string path;
    std::string temporaryPath;  // empty when written in place
    FILE* file = nullptr;
    bool failed = false;
    std::string reason;  // of the first failure
};

void openOutput(const char* path, OutputFile* output);
// Opens the target or its temporary file; a failure is kept and reported by finishOutput.
bool writeOutput(OutputFile* output, const void* bytes, size_t size);
// False once anything of the output has failed; later writes are dropped.
void failOutput(OutputFile* output, const char* reason);
// The output cannot be completed for a reason of the tool's own (the first reason is kept).
bool finishOutput(OutputFile* output);
// Flushes, closes and renames into place. On failure removes the temporary file, prints
// "tarnive-capture: cannot write PATH: REASON" on standard error and returns false.
void abandonOutput(OutputFile* output);
// Closes without completing it and without a report: nothing is renamed over the target.
bool writeWholeFile(const char* path, const void* bytes, size_t size);
// openOutput, writeOutput and finishOutput at once.
