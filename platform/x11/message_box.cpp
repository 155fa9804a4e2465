// MessageBoxA: a small modal X window of our own, with the caption as its title, the text and an
// OK button. A click on the button, Enter, Space or the manager's close request dismiss it. The
// same text goes to standard error as one line "CAPTION: TEXT".
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/common/face.h"
#include "platform/x11/x11_layer.h"

namespace x11 {

namespace {

// Pixels kept clear at the window's edges; drawBox starts the text at this x and y too, so layout
// and drawing must use the same value.
const int margin = 20;
const int buttonWidth = 88;

// Everything one open box needs, living on messageBox's stack. It is filled in order: font, lines,
// sizes, then window and GC, since each step reads the ones before it.
struct Box {
    Window window;
    GC gc;
    XFontStruct* font;
    // Tells closeBox how to let go of the font: only one loaded here has a font on the server to
    // close, the fallback is just a description of the GC's font.
    bool ownFont;
    std::vector<std::string> lines;
    int width;
    int height;
    XRectangle button;
    unsigned long background;
    unsigned long shadow;
    // Button 1 went down inside the OK button and has not come up yet; without it a release over
    // the button does not dismiss.
    bool buttonPressed;
    bool dismissed;
};

// Starts with one empty line, so an empty text still gives one line, and "a\n" gives two, the
// second empty. The text must not be null.
std::vector<std::string> splitLines(const char* text) {
    std::vector<std::string> lines(1);
    for (const char* at = text; *at != '\0'; ++at) {
        if (*at == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += *at;
        }
    }
    return lines;
}

// The level is X's 16-bit intensity, used for all three channels; when the colormap has no cell to
// give, white stands in and the box stays readable.
unsigned long greyPixel(unsigned short level) {
    XColor colour = {};
    colour.red = colour.green = colour.blue = level;
    const Colormap colormap = DefaultColormap(display, DefaultScreen(display));
    return XAllocColor(display, colormap, &colour) ? colour.pixel : WhitePixel(display, DefaultScreen(display));
}

// The server's built-in "fixed" font is always there; the GC's default font is the fallback.
void chooseFont(Box& box) {
    box.font = XLoadQueryFont(display, "fixed");
    box.ownFont = box.font != nullptr;
    if (box.font == nullptr) {
        box.font = XQueryFont(display, XGContextFromGC(DefaultGC(display, DefaultScreen(display))));
    }
}

void layOut(Box& box) {
    const int lineHeight = box.font->ascent + box.font->descent;
    int textWidth = 0;
    for (const std::string& line : box.lines) {
        textWidth = std::max(textWidth, XTextWidth(box.font, line.c_str(), static_cast<int>(line.size())));
    }
    const int buttonHeight = lineHeight + 12;
    box.width = std::max({textWidth + 2 * margin, buttonWidth + 2 * margin, 240});
    box.height = margin + static_cast<int>(box.lines.size()) * lineHeight + 16 + buttonHeight + margin;
    box.button = XRectangle{static_cast<short>((box.width - buttonWidth) / 2),
                            static_cast<short>(box.height - margin - buttonHeight),
                            static_cast<unsigned short>(buttonWidth), static_cast<unsigned short>(buttonHeight)};
}

void setBoxProperties(const Box& box, const char* caption, int x, int y) {
    setTitleAndHints(box.window, caption);
    setSizeHints(box.window, RECT{platformX(x), platformY(y), platformX(x) + box.width, platformY(y) + box.height});
    // Xlib takes 32-bit property data as an array of longs, even where a long has 64 bits, so the
    // atom is passed as one.
    long type = static_cast<long>(atoms.netWmWindowTypeDialog);
    XChangeProperty(display, box.window, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    // With this protocol announced, the manager's close button arrives as a ClientMessage; without
    // it a manager may cut the program's whole connection.
    Atom protocols[1] = {atoms.wmDeleteWindow};
    XSetWMProtocols(display, box.window, protocols, 1);
}

// The only failure comes before any window or GC is made, so on false the caller has nothing to
// close.
bool openBox(Box& box, const char* text, const char* caption) {
    chooseFont(box);
    if (box.font == nullptr) {
        return false;
    }
    box.lines = splitLines(text);
    layOut(box);
    const int screen = DefaultScreen(display);
    const int x = rootX((primaryWidth() - box.width) / 2);
    const int y = rootY((primaryHeight() - box.height) / 2);
    box.background = greyPixel(0xE000);
    box.shadow = greyPixel(0x8000);
    box.window = XCreateSimpleWindow(display, rootWindow, x, y, static_cast<unsigned>(box.width),
                                     static_cast<unsigned>(box.height), 0, BlackPixel(display, screen), box.background);
    // Selected before the window is mapped, as the first MapNotify and Expose would otherwise be
    // missed, and these are what give the box its focus and its first drawing.
    XSelectInput(display, box.window,
                 ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    setBoxProperties(box, caption, x, y);
    box.gc = XCreateGC(display, box.window, 0, nullptr);
    XSetFont(display, box.gc, box.font->fid);
    XMapRaised(display, box.window);
    return true;
}

// XDrawString places text by its baseline, hence the added ascent: with ascent 11 and line height
// 13, the first two lines are drawn at y 31 and 44.
void drawBox(const Box& box) {
    const int screen = DefaultScreen(display);
    const int lineHeight = box.font->ascent + box.font->descent;
    XSetForeground(display, box.gc, BlackPixel(display, screen));
    for (size_t index = 0; index < box.lines.size(); ++index) {
        const std::string& line = box.lines[index];
        XDrawString(display, box.window, box.gc, margin,
                    margin + static_cast<int>(index) * lineHeight + box.font->ascent, line.c_str(),
                    static_cast<int>(line.size()));
    }
    const XRectangle& button = box.button;
    // Filling the button each time wipes the old label and shows the pressed state, so a press or
    // release can redraw without clearing the window.
    XSetForeground(display, box.gc, box.buttonPressed ? box.shadow : box.background);
    XFillRectangle(display, box.window, box.gc, button.x, button.y, button.width, button.height);
    XSetForeground(display, box.gc, BlackPixel(display, screen));
    // XDrawRectangle covers one pixel more than the width and height given; less one, the outline
    // stays within the button.
    XDrawRectangle(display, box.window, box.gc, button.x, button.y, button.width - 1, button.height - 1);
    const int labelWidth = XTextWidth(box.font, "OK", 2);
    XDrawString(display, box.window, box.gc, button.x + (button.width - labelWidth) / 2,
                button.y + (button.height - lineHeight) / 2 + box.font->ascent, "OK", 2);
}

// The right and bottom edges are outside: a button at x 76, 88 wide, takes 76 to 163.
bool insideButton(const Box& box, int x, int y) {
    return x >= box.button.x && x < box.button.x + box.button.width && y >= box.button.y &&
           y < box.button.y + box.button.height;
}

void focusBox(const Box& box) {
    // Without a window manager keys go to the window under the pointer: take the focus.
    const unsigned long firstSerial = beginErrorTrap();
    // The server refuses the focus with an error if the window is no longer viewable when the
    // request gets there, so the request is made inside the error trap.
    XSetInputFocus(display, box.window, RevertToParent, CurrentTime);
    endErrorTrap(firstSerial);
}

// The cases assign dismissed outright. That cannot undo a dismissal, because the loop hands over
// no further event once it is set.
void handleBoxEvent(Box& box, XEvent& event) {
    switch (event.type) {
        case MapNotify:
            // Not done right after mapping: a window can take the focus only once it is viewable,
            // and a manager may delay that.
            focusBox(box);
            break;
        case Expose:
            // The count says how many Expose events of the same batch still follow; only the last
            // one redraws the whole box.
            if (event.xexpose.count == 0) {
                XClearWindow(display, box.window);
                drawBox(box);
            }
            break;
        case KeyPress: {
            // Index 0 is the key without modifiers, so Space with Shift held dismisses too.
            const KeySym keysym = XLookupKeysym(&event.xkey, 0);
            box.dismissed = keysym == XK_Return || keysym == XK_KP_Enter || keysym == XK_space;
            break;
        }
        case ButtonPress:
            box.buttonPressed = event.xbutton.button == Button1 && insideButton(box, event.xbutton.x, event.xbutton.y);
            drawBox(box);
            break;
        case ButtonRelease:
            // The press and the release must both fall inside the button; dragging off it before
            // letting go cancels the click.
            box.dismissed = box.buttonPressed && insideButton(box, event.xbutton.x, event.xbutton.y);
            box.buttonPressed = false;
            drawBox(box);
            break;
        case ClientMessage:
            box.dismissed = static_cast<Atom>(event.xclient.data.l[0]) == atoms.wmDeleteWindow;
            break;
        default:
            break;
    }
}

void runModalLoop(Box& box) {
    while (!box.dismissed) {
        // A stop signal is acted on here as at the message queue (the demo so far is written).
        face::safePoint();
        // A bounded wait, so that a signal caught just before it is acted on soon all the same.
        if (XPending(display) == 0) {
            waitForInput(100);
            continue;
        }
        XEvent event;
        // Does not block, as XPending has just reported an event.
        XNextEvent(display, &event);
        // The type is tested first because a GenericEvent has no window field, and xany.window
        // would read other data there.
        if (event.type != GenericEvent && event.xany.window == box.window) {
            handleBoxEvent(box, event);
        } else {
            // Everything else keeps flowing into the layer's state and queue.
            handleEvent(event);
        }
    }
}

// Only for a box that openBox opened fully, as it frees the GC, window and font without checking
// them.
void closeBox(Box& box) {
    XFreeGC(display, box.gc);
    XDestroyWindow(display, box.window);
    if (box.ownFont) {
        XFreeFont(display, box.font);
    } else {
        XFreeFontInfo(nullptr, box.font, 0);
    }
    // Waits until the server has carried out the requests, so the box is gone before the caller
    // goes on; False keeps events already queued for the layer.
    XSync(display, False);
}

}  // namespace

// Blocks until the box is dismissed. The line on standard error goes out first, so the text is not
// lost when there is no display or no font; IDOK is the answer in every case.
int messageBox(HWND, LPCSTR text, LPCSTR caption, UINT) {
    const char* shownText = text != nullptr ? text : "";
    const char* shownCaption = caption != nullptr ? caption : "Error";
    std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
    std::fflush(stderr);
    Box box = {};
    if (display == nullptr || !openBox(box, shownText, shownCaption)) {
        return IDOK;
    }
    runModalLoop(box);
    closeBox(box);
    return IDOK;
}

}  // namespace x11
