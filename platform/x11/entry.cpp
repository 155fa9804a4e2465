// The real program's entry: answer --help or --version, or connect to the X display and run the
// system's WinMain.
#include <cstdio>

#include "platform/x11/command_line.h"
#include "platform/x11/x11_layer.h"

int main(int argc, char** argv) {
    int status = 0;
    if (!x11::readCommandLine(argc, argv, &status)) {
        return status;
    }
    if (!x11::openDisplay()) {
        // Without a display there is no window and no key to read, so Escape could never end it.
        std::fprintf(stderr, "tarnive: cannot open the X display \"%s\"; the demo needs an X server\n",
                     XDisplayName(nullptr));
        return 1;
    }
    const int result = WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), 1);
    x11::closeDisplay();
    return result;
}
