// Our own X error handlers. Xlib's defaults end the process on any protocol error; here an error
// only makes the operation that caused it report failure, and a lost server ends the process
// with one clear line and status 1.
#include <unistd.h>

#include <cstdio>

#include "platform/common/demo_writing.h"
#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

bool errorSeen = false;
unsigned long lastErrorSerial = 0;

int recordProtocolError(Display* source, XErrorEvent* error) {
    // The handler serves every connection of the process, and serials count per connection: an
    // error on another one (a library's, a test's own) says nothing about our requests.
    if (source != display) {
        return 0;
    }
    errorSeen = true;
    if (error->serial > lastErrorSerial) {
        lastErrorSerial = error->serial;
    }
    return 0;
}

int reportLostServer(Display* lost) {
    std::fprintf(stderr, "tarnive: lost the connection to the X display \"%s\"\n", DisplayString(lost));
    // A recording keeps the passes so far.
    demo_writing::finish();
    return 0;
}

void exitAfterLostServer(Display*, void*) {
    // _exit: exit handlers of the libraries would talk to the server that is gone.
    std::fflush(stderr);
    _exit(1);
}

}  // namespace

void installErrorHandlers() {
    // A new connection numbers its requests from 1 again.
    errorSeen = false;
    lastErrorSerial = 0;
    XSetErrorHandler(recordProtocolError);
    XSetIOErrorHandler(reportLostServer);
    XSetIOErrorExitHandler(display, exitAfterLostServer, nullptr);
}

unsigned long beginErrorTrap() { return NextRequest(display); }

bool endErrorTrap(unsigned long firstSerial) {
    XSync(display, False);
    return !(errorSeen && lastErrorSerial >= firstSerial);
}

}  // namespace x11
