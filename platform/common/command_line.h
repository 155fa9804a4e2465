// The command line of `tarnive`: --help, -h and --version, and the demo options --record FILE,
// --play FILE and --timedemo FILE.
#pragma once

namespace command_line {

struct Request {
    const char* recordPath = nullptr;  // --record: write what the run learned from outside
    const char* playPath = nullptr;    // --play or --timedemo: answer the program from the demo
    bool timed = false;                // --timedemo: unpaced, and the timing printed
    const char* backend = nullptr;     // --backend: the backend asked for by name, as given
};

bool read(int argc, char** argv, int* exitStatus, Request* demo);
// True when the demo is to run, with any demo option in *demo. Otherwise the command line has been
// answered without touching the display, and *exitStatus is the process's status: 0 after the
// usage (--help, -h) or the version (--version) on standard output, 1 when standard output could
// not take them, 2 after a usage error, its reason and the usage on standard error. Words are
// read in order, and the first that answers or is wrong decides.

}  // namespace command_line
