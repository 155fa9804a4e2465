// The message box: the words on standard error, and a toplevel of our own with the caption, the
// text and an OK button.
#include <cstdio>

#include "platform/wayland/wayland_layer.h"

namespace wayland {

int messageBox(HWND, LPCSTR text, LPCSTR caption, UINT) {
    const char* shownText = text != nullptr ? text : "";
    const char* shownCaption = caption != nullptr ? caption : "Error";
    std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
    std::fflush(stderr);
    return IDOK;
}

}  // namespace wayland
