// The command line of `tarnive`: only --help, -h and --version; the demo itself takes no options.
#pragma once

namespace x11 {

bool readCommandLine(int argc, char** argv, int* exitStatus);
// True when the demo is to run. Otherwise the command line has been answered without touching the
// display, and *exitStatus is the process's status: 0 after the usage (--help, -h) or the version
// (--version) on standard output, 1 when standard output could not take them, 2 after a usage
// error, its reason and the usage on standard error.

}  // namespace x11
