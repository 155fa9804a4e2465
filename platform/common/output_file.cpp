/*
 * Writes an output so that a regular file at the path is replaced only by a complete one. Opening
 * picks the route: a temporary file beside the target, renamed over it at the end, or the target
 * written in place, through a scratch file when the caller needs to seek. The first failure sticks
 * in the OutputFile and turns later writes, reads and rewrites away, so a caller may check just
 * finishOutput. Each opened output must end with finishOutput or abandonOutput, which close the
 * streams and remove the temporary file.
 */
#include "platform/common/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/common/file_system.h"

namespace {

const char* outputProgram = "tarnive-capture";

// Only the first reason is kept, because later failures are often consequences of it and would
// hide the cause.
void keepFailure(OutputFile* output, const std::string& reason) {
    if (!output->failed) {
        output->failed = true;
        output->reason = reason;
    }
}

// Some failures leave errno at the 0 that callers set beforehand; EIO then stands in, so the
// reason never reads as success.
void keepSystemFailure(OutputFile* output) { keepFailure(output, std::strerror(errno != 0 ? errno : EIO)); }

void keepSystemFailure(OutputFile* output, int error) { keepFailure(output, std::strerror(error != 0 ? error : EIO)); }

// A file the process could not open for writing is not replaced, as cp would not write it.
bool refusesTarget(OutputFile* output) {
    const int refusal = writeRefusal(output->path.c_str());
    if (refusal != 0) {
        keepSystemFailure(output, refusal);
    }
    return refusal != 0;
}

// Takes the descriptor over: without a stream it is closed here, after errno went into the reason,
// since close may change it.
FILE* streamOf(OutputFile* output, int descriptor) {
    if (descriptor < 0) {
        keepSystemFailure(output);
        return nullptr;
    }
    FILE* stream = fdopen(descriptor, "w+b");
    if (stream == nullptr) {
        keepSystemFailure(output);
        close(descriptor);
    }
    return stream;
}

// A new file beside the target, named after it, the process and a counter.
void openTemporary(OutputFile* output) {
    int descriptor = -1;
    // Only a name already taken leads to another try: for out.bin and process 1234,
    // out.bin.1234-0.tmp is followed by out.bin.1234-1.tmp, and so on up to 99. Another error ends
    // the loop.
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        output->temporaryPath = output->path + "." + std::to_string(processNumber()) + "-" + std::to_string(attempt) + ".tmp";
        errno = 0;
        descriptor = createTemporaryFile(output->temporaryPath.c_str());
        if (descriptor < 0 && errno != EEXIST) {
            break;
        }
    }
    if (descriptor < 0) {
        keepSystemFailure(output);
        output->temporaryPath.clear();
        return;
    }
    output->file = streamOf(output, descriptor);
    if (output->file == nullptr) {
        removeTemporaryFile(output->temporaryPath.c_str());
        output->temporaryPath.clear();
    }
}

void openTarget(const char* path, OutputFile* output, bool seekable) {
    output->path = path;
    if (isReplaceable(path)) {
        if (!refusesTarget(output)) {
            openTemporary(output);
        }
        return;
    }
    errno = 0;
    FILE* target = std::fopen(path, "wb");
    if (target == nullptr) {
        keepSystemFailure(output);
        return;
    }
    if (!seekable) {
        output->file = target;
        return;
    }
    // Stored before the scratch file is tried, so that the target is still closed if that fails.
    output->target = target;
    errno = 0;
    const int scratch = createScratchFile();
    if (scratch < 0) {
        keepFailure(output, std::string("no scratch file in the temporary folder: ") + std::strerror(errno != 0 ? errno : EIO));
        return;
    }
    output->file = streamOf(output, scratch);
}

// The scratch file's bytes, once complete, to the target written in place.
void copyScratchToTarget(OutputFile* output) {
    std::vector<char> buffer(65536);
    errno = 0;
    if (!seekFile(output->file, 0)) {
        keepSystemFailure(output);
        return;
    }
    for (size_t got; !output->failed && (got = std::fread(buffer.data(), 1, buffer.size(), output->file)) > 0;) {
        errno = 0;
        if (std::fwrite(buffer.data(), 1, got, output->target) != got) {
            keepSystemFailure(output);
        }
    }
    // fread gives 0 at the end and on an error alike; ferror tells a complete copy from a cut one.
    if (!output->failed && std::ferror(output->file)) {
        keepSystemFailure(output);
    }
    errno = 0;
    if (!output->failed && std::fflush(output->target) != 0) {
        keepSystemFailure(output);
    }
}

// The temporary file, flushed, takes the target's mode and goes to the disk before the rename,
// so that the name never leads to a file whose bytes a crash could still lose.
void completeTemporary(OutputFile* output) {
    const int descriptor = fileno(output->file);
    std::string reason;
    // Asked again, since the target may have appeared or become read-only while the output was
    // being written.
    if (!output->failed && !refusesTarget(output)) {
        const int error = keepModeOf(output->path.c_str(), descriptor);
        if (error != 0) {
            keepSystemFailure(output, error);
        }
    }
    errno = 0;
    if (!output->failed && syncToDisk(descriptor) != 0) {
        keepSystemFailure(output);
    }
    if (!output->failed && !keepTemporaryFile(descriptor, &reason)) {
        keepFailure(output, reason);
    }
}

// The pointer is cleared even when fclose fails, because the stream is gone either way; a second
// call then does nothing.
bool closeStream(FILE** stream) {
    if (*stream == nullptr) {
        return true;
    }
    errno = 0;
    const bool closed = std::fclose(*stream) == 0;
    *stream = nullptr;
    return closed;
}

void closeAndRemoveTemporary(OutputFile* output) {
    closeStream(&output->file);
    closeStream(&output->target);
    if (!output->temporaryPath.empty()) {
        removeTemporaryFile(output->temporaryPath.c_str());
        output->temporaryPath.clear();
    }
}

// Where the next writeOutput goes, after a read or a rewrite elsewhere.
bool seekBack(OutputFile* output, bool done) {
    errno = 0;
    // The seek comes first so that it runs even after a failed transfer; it is also the
    // positioning call C requires between reading and writing one stream.
    if (!seekFile(output->file, output->length) || !done) {
        keepSystemFailure(output);
    }
    return !output->failed;
}

}  // namespace

void openOutput(const char* path, OutputFile* output) { openTarget(path, output, false); }

void openSeekableOutput(const char* path, OutputFile* output) { openTarget(path, output, true); }

bool writeOutput(OutputFile* output, const void* bytes, size_t size) {
    if (output->failed) {
        return false;
    }
    errno = 0;
    if (std::fwrite(bytes, 1, size, output->file) != size) {
        keepSystemFailure(output);
    }
    output->length += static_cast<long long>(size);
    return !output->failed;
}

// Fewer bytes than asked is no failure: with 100 bytes written, offset 90 and size 20 give 10 in
// got and true.
bool readOutput(OutputFile* output, long long offset, void* bytes, size_t size, size_t* got) {
    *got = 0;
    if (output->failed) {
        return false;
    }
    errno = 0;
    if (!seekFile(output->file, offset)) {
        keepSystemFailure(output);
        return false;
    }
    *got = std::fread(bytes, 1, size, output->file);
    return seekBack(output, !std::ferror(output->file));
}

bool rewriteOutput(OutputFile* output, long long offset, const void* bytes, size_t size) {
    if (output->failed) {
        return false;
    }
    // With length 100, 4 bytes at 96 pass and 5 do not; a refusal fails the whole output, not just
    // this call.
    if (offset < 0 || offset + static_cast<long long>(size) > output->length) {
        keepFailure(output, "a rewrite past the end of the output");
        return false;
    }
    errno = 0;
    if (!seekFile(output->file, offset)) {
        keepSystemFailure(output);
        return false;
    }
    return seekBack(output, std::fwrite(bytes, 1, size, output->file) == size);
}

void failOutput(OutputFile* output, const char* reason) { keepFailure(output, reason); }

bool finishOutput(OutputFile* output) {
    std::string reason;
    const bool replacing = !output->temporaryPath.empty();
    errno = 0;
    if (!output->failed && std::fflush(output->file) != 0) {
        keepSystemFailure(output);
    }
    if (!output->failed && output->target != nullptr) {
        copyScratchToTarget(output);
    }
    if (!output->failed && replacing) {
        completeTemporary(output);
    }
    // Closed before the rename because fclose can still report a write error, and then the old
    // file must stay.
    if (!closeStream(&output->file)) {
        keepSystemFailure(output);
    }
    if (!closeStream(&output->target)) {
        keepSystemFailure(output);
    }
    if (!output->failed && replacing && !replaceFile(output->temporaryPath.c_str(), output->path.c_str(), &reason)) {
        keepFailure(output, reason);
    }
    if (!output->failed) {
        output->temporaryPath.clear();
        return true;
    }
    closeAndRemoveTemporary(output);
    std::fprintf(stderr, "%s: cannot write %s: %s\n", outputProgram, output->path.c_str(), output->reason.c_str());
    return false;
}

// The pointer is kept, not the text, so the name must stay valid until the last finishOutput.
void setOutputProgram(const char* name) { outputProgram = name; }

void abandonOutput(OutputFile* output) { closeAndRemoveTemporary(output); }

bool writeWholeFile(const char* path, const void* bytes, size_t size) {
    OutputFile output;
    openOutput(path, &output);
    writeOutput(&output, bytes, size);
    return finishOutput(&output);
}
