// Ctrl-C, a closed terminal or kill while a demo is recorded: the run still ends as the signal
// says, but the demo of the passes so far is written first, as when the display is lost. A POSIX
// part of the desktop program, not built for the page or Windows.
#pragma once

namespace stop_signals {

void catchDuringRecording(bool (*writeDemo)());
// From now on SIGHUP, SIGINT and SIGTERM are only noted (a signal the process was started
// ignoring stays ignored), and acted on at the next safe point (endIfCaught).
void endIfCaught();
// A noted signal: the demo so far is written, then the process ends by that signal.

}  // namespace stop_signals
