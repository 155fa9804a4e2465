// An output file (the capture tool's pictures, a recorded demo), written whole or not at all. Where a regular file may be
// replaced, the bytes go to a temporary file in the target's folder, which is given the target's
// mode, flushed to the disk and renamed over the target once complete; on any failure, and when
// the process is ended by SIGHUP, SIGINT or SIGTERM, it is removed and an earlier file at the
// target stays as it was. A target the process could not open for writing (a read-only file) is
// not replaced: that is a failure (Permission denied). Any other target that exists (a device, a
// pipe, a link such as /dev/stdout) is written in place and never replaced.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

struct OutputFile {
    std::string path;
    std::string temporaryPath;  // empty when written in place
    FILE* file = nullptr;       // where the bytes go: the temporary file, the target, or a scratch file
    FILE* target = nullptr;     // a target written in place from the scratch file once complete
    long long length = 0;       // of what writeOutput wrote
    bool failed = false;
    std::string reason;  // of the first failure
};

void openOutput(const char* path, OutputFile* output);
// Opens the target or its temporary file; a failure is kept and reported by finishOutput.
void openSeekableOutput(const char* path, OutputFile* output);
// As openOutput, for an output whose bytes are read and rewritten before it is finished: a target
// written in place (a pipe, a device) gets them from an unnamed scratch file once complete.
bool writeOutput(OutputFile* output, const void* bytes, size_t size);
// False once anything of the output has failed; later writes are dropped.
bool readOutput(OutputFile* output, long long offset, void* bytes, size_t size, size_t* got);
bool rewriteOutput(OutputFile* output, long long offset, const void* bytes, size_t size);
// Of a seekable output: reads up to size bytes at the offset (*got of them; fewer at the end), or
// writes over bytes already written; later writes still go at the end. False once anything of the
// output has failed.
void failOutput(OutputFile* output, const char* reason);
// The output cannot be completed for a reason of the tool's own (the first reason is kept).
bool finishOutput(OutputFile* output);
// Flushes, closes and renames into place. On failure removes the temporary file, prints
// "tarnive-capture: cannot write PATH: REASON" on standard error and returns false.
void abandonOutput(OutputFile* output);
// Closes without completing it and without a report: nothing is renamed over the target.
bool writeWholeFile(const char* path, const void* bytes, size_t size);
void setOutputProgram(const char* name);
// The program a failure report names (tarnive-capture unless told otherwise).
// openOutput, writeOutput and finishOutput at once.
