// A recorded demo written to its file: whole or not at all, as every output of the project is.
#pragma once

namespace demo_writing {

bool targetWritable(const char* path, const char* program);
// Whether the demo could be written there, found out before the run by making and removing the
// temporary file it will be written through; false after "PROGRAM: cannot write PATH: REASON".
bool write(const char* path);
// Writes the demo of the passes so far (demo_recording, up to the pass the program is in); false
// after the reason on standard error when it could not.

void record(const char* path);
// The run is recorded from now on, for finish to write to the path.
bool finish();
// Writes the recorded run's demo, once: a run that ends in any way (its end, a stop signal, a
// lost display) calls it, and later calls give true. True also when nothing is recorded.

}  // namespace demo_writing
