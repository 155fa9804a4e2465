// The trace of platform calls: one line a call, "[pass P] ...", where a harness asked for it
// (the capture tool's --trace). Off by default, and then nothing is formatted.
#pragma once

#include <cstdio>

namespace call_trace {

void setOutput(FILE* out);
// Lines go to out from now on; null turns the trace off.
bool on();
void line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One line, prefixed with the current pass.

}  // namespace call_trace
