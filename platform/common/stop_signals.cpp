// The handler only notes the signal; the program acts on it at its next safe point (the pass's
// message check, a message box's wait: face::safePoint), where writing a file is allowed.
#include <signal.h>
#include <unistd.h>

#include "platform/common/stop_signals.h"

namespace stop_signals {

namespace {

volatile sig_atomic_t caughtSignal = 0;
bool (*writeDemoSoFar)() = nullptr;

const int stopSignals[] = {SIGHUP, SIGINT, SIGTERM};

void noteStopSignal(int signalNumber) { caughtSignal = signalNumber; }

}  // namespace

void catchDuringRecording(bool (*writeDemo)()) {
    writeDemoSoFar = writeDemo;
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

void endIfCaught() {
    const int signalNumber = caughtSignal;
    if (signalNumber == 0) {
        return;
    }
    if (writeDemoSoFar != nullptr) {
        writeDemoSoFar();
    }
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signalNumber, &byDefault, nullptr);
    raise(signalNumber);
    _exit(128 + signalNumber);
}

}  // namespace stop_signals
