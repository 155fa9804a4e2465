// What window managers read from our windows: the title, the hints that keep a window where the
// program put it and at its size, the decorations, the close protocol, the type and the process.
#include <X11/Xatom.h>
#include <unistd.h>

#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

// The layer writes titles as ISO 8859-1 (the X string encoding); _NET_WM_NAME wants UTF-8.
std::string utf8FromLatin1(const std::string& text) {
    std::string converted;
    for (unsigned char byte : text) {
        if (byte < 0x80) {
            converted += static_cast<char>(byte);
        } else {
            converted += static_cast<char>(0xC0 | (byte >> 6));
            converted += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return converted;
}

// No decorations unless the style asks for a caption or a frame.
void setDecorationHints(Window xWindow, DWORD style) {
    const long decorationsFlag = 1L << 1;
    const long allDecorations = 1L;
    const bool framed = (style & (WS_CAPTION | WS_THICKFRAME)) != 0;
    long hints[5] = {decorationsFlag, 0, framed ? allDecorations : 0, 0, 0};
    XChangeProperty(display, xWindow, atoms.motifWmHints, atoms.motifWmHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
}

}  // namespace

void setWindowProperties(const WindowRecord& window) {
    setTitleAndHints(window.xWindow, window.title);
    setSizeHints(window.xWindow, window.rect);
    setDecorationHints(window.xWindow, window.style);
    Atom protocols[1] = {atoms.wmDeleteWindow};
    XSetWMProtocols(display, window.xWindow, protocols, 1);
    long type = static_cast<long>(atoms.netWmWindowTypeNormal);
    XChangeProperty(display, window.xWindow, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    long pid = static_cast<long>(getpid());
    XChangeProperty(display, window.xWindow, atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    setWindowIcon(window.xWindow);
}

// Fixed size at a position the program chose, so a window manager neither resizes nor places it.
void setSizeHints(Window xWindow, const RECT& rect) {
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = USPosition | PPosition | USSize | PSize | PMinSize | PMaxSize | PWinGravity;
    hints->x = rootX(rect.left);
    hints->y = rootY(rect.top);
    hints->width = hints->min_width = hints->max_width = clientWidth(rect);
    hints->height = hints->min_height = hints->max_height = clientHeight(rect);
    hints->win_gravity = NorthWestGravity;
    XSetWMNormalHints(display, xWindow, hints);
    XFree(hints);
}

void setTitleAndHints(Window xWindow, const std::string& title) {
    XTextProperty name;
    char* latin1 = const_cast<char*>(title.c_str());
    XStringListToTextProperty(&latin1, 1, &name);
    XWMHints* wmHints = XAllocWMHints();
    wmHints->flags = InputHint | StateHint;
    wmHints->input = True;
    wmHints->initial_state = NormalState;
    XClassHint* classHint = XAllocClassHint();
    classHint->res_name = const_cast<char*>("tarnive");
    classHint->res_class = const_cast<char*>("Tarnive");
    XSetWMProperties(display, xWindow, &name, &name, nullptr, 0, nullptr, wmHints, classHint);
    XFree(name.value);
    XFree(wmHints);
    XFree(classHint);
    const std::string utf8Title = utf8FromLatin1(title);
    XChangeProperty(display, xWindow, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8Title.data()), static_cast<int>(utf8Title.size()));
}

}  // namespace x11
