// The real program's entry: connect to the X display, then run the system's WinMain.
#include <cstdio>

#include "platform/x11/x11_layer.h"

int main() {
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
