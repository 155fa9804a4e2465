/*
 * Gathers an output's bytes through one stdio stream and keeps the first failure in the
 * OutputFile, so a caller may check only the final result. The stream leads to a temporary file
 * beside the target, or to the target itself where that may not be replaced. Finishing flushes,
 * syncs a temporary file, closes, and only then renames; after a failure only the close and the
 * clean-up still run.
 */
#include "tools/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/file_system.h"

namespace {

void keepFailure(OutputFile* output, const std::string& reason) {
    if (!output->failed) {
        output->failed = true;
        output->reason = reason;
    }
}

// Callers zero errno first, so a call that fails without setting it is reported as EIO, not as a
// stale error.
void keepSystemFailure(OutputFile* output) { keepFailure(output, std::strerror(errno != 0 ? errno : EIO)); }

// A new file beside the target, named after it, the process and a counter.
void openTemporary(OutputFile* output) {
    int descriptor = -1;
    // Only a taken name is tried again: for out.gif in process 42, out.gif.42-0.tmp, then
    // out.gif.42-1.tmp.
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        output->temporaryPath = output->path + "." + std::to_string(processNumber()) + "-" + std::to_string(attempt) + ".tmp";
        errno = 0;
        descriptor = createNewFile(output->temporaryPath.c_str());
        if (descriptor < 0 && errno != EEXIST) {
            break;
        }
    }
    if (descriptor < 0) {
        keepSystemFailure(output);
        // No file was created here, so the clean-up must not remove one of that name.
        output->temporaryPath.clear();
        return;
    }
    output->file = fdopen(descriptor, "wb");
    if (output->file == nullptr) {
        keepSystemFailure(output);
        close(descriptor);
    }
}

void closeAndRemoveTemporary(OutputFile* output) {
    if (output->file != nullptr) {
        std::fclose(output->file);
        output->file = nullptr;
    }
    if (!output->temporaryPath.empty()) {
        std::remove(output->temporaryPath.c_str());
        output->temporaryPath.clear();
    }
}

}  // namespace

void openOutput(const char* path, OutputFile* output) {
    output->path = path;
    if (isReplaceable(path)) {
        openTemporary(output);
        return;
    }
    errno = 0;
    output->file = std::fopen(path, "wb");
    if (output->file == nullptr) {
        keepSystemFailure(output);
    }
}

bool writeOutput(OutputFile* output, const void* bytes, size_t size) {
    if (output->failed) {
        return false;
    }
    errno = 0;
    if (std::fwrite(bytes, 1, size, output->file) != size) {
        keepSystemFailure(output);
    }
    return !output->failed;
}

void failOutput(OutputFile* output, const char* reason) { keepFailure(output, reason); }

bool finishOutput(OutputFile* output) {
    std::string reason;
    const bool replacing = !output->temporaryPath.empty();
    errno = 0;
    // The failed test comes first because file is null after a failed opening.
    if (!output->failed && std::fflush(output->file) != 0) {
        keepSystemFailure(output);
    }
    // fsync sees only what has left the stdio buffer, hence the flush before it.
    if (!output->failed && replacing && syncToDisk(fileno(output->file)) != 0) {
        keepSystemFailure(output);
    }
    if (output->file != nullptr) {
        errno = 0;
        const bool closed = std::fclose(output->file) == 0;
        // Nulled even when the close failed, or the clean-up would close the stream twice.
        output->file = nullptr;
        if (!closed) {
            keepSystemFailure(output);
        }
    }
    if (!output->failed && replacing && !replaceFile(output->temporaryPath.c_str(), output->path.c_str(), &reason)) {
        keepFailure(output, reason);
    }
    if (!output->failed) {
        output->temporaryPath.clear();
        return true;
    }
    closeAndRemoveTemporary(output);
    std::fprintf(stderr, "tarnive-capture: cannot write %s: %s\n", output->path.c_str(), output->reason.c_str());
    return false;
}

void abandonOutput(OutputFile* output) { closeAndRemoveTemporary(output); }

bool writeWholeFile(const char* path, const void* bytes, size_t size) {
    OutputFile output;
    openOutput(path, &output);
    // The result can be ignored: a failure stays in output and finishOutput returns false for it.
    writeOutput(&output, bytes, size);
    return finishOutput(&output);
}
