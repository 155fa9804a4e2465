/*
 * Keeps one borrowed stream, never closed or flushed here; line() sends it the pass prefix, the
 * caller's text and the newline as three separate writes, so a format needs no newline.
 */
#include "platform/common/call_trace.h"

#include <cstdarg>

#include "platform/common/pass_clock.h"

namespace call_trace {

namespace {

FILE* traceOut = nullptr;

}  // namespace

void setOutput(FILE* out) { traceOut = out; }

bool on() { return traceOut != nullptr; }

void line(const char* format, ...) {
    if (traceOut == nullptr) {
        return;
    }
    std::fprintf(traceOut, "[pass %d] ", pass_clock::current());
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(traceOut, format, arguments);
    va_end(arguments);
    std::fputc('\n', traceOut);
}

}  // namespace call_trace
