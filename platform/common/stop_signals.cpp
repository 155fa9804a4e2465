// Ctrl-C, a closed terminal or kill while a demo is recorded: the run still ends as the signal
// says, but the demo of the passes so far is written first, as when the display is lost. The
// handler only notes the signal; the layer acts on it at its next safe point (the pass's message
// check, the error box's wait), where writing a file is allowed.
#include <signal.h>
#include <unistd.h>

#include "platform/x11/demo.h"

namespace x11 {

namespace {

volatile sig_atomic_t caughtSignal = 0;

const int stopSignals[] = {SIGHUP, SIGINT, SIGTERM};

void noteStopSignal(int signalNumber) { caughtSignal = signalNumber; }

}  // namespace

void catchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait for the server's next event wakes at the signal.
    action.sa_flags = 0;
    for (const int signalNumber : stopSignals) {
        // A signal the process was started ignoring (nohup, a background job of a script) stays so.
        struct sigaction previous;
        if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
            sigaction(signalNumber, &action, nullptr);
        }
    }
}

void endIfStopSignalled() {
    const int signalNumber = caughtSignal;
    if (signalNumber == 0) {
        return;
    }
    finishRecording();
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signalNumber, &byDefault, nullptr);
    raise(signalNumber);
    _exit(128 + signalNumber);
}

}  // namespace x11
