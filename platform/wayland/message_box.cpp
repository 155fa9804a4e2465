// MessageBoxA: a toplevel of our own, drawn into a wl_shm buffer: the caption in a bar at the top
// (no compositor draws a title for a client-side decorated window), the text, and an OK button.
// Enter, Space, Escape, a click on the button or the compositor's close request dismiss it. The
// same words go to standard error as one line "CAPTION: TEXT". The letters are the program's own
// bitmap font (raster/font.h), at twice its size.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/face.h"
#include "platform/wayland/wayland_layer.h"
#include "raster/font.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace wayland {

namespace {

const int zoom = 2;                  // screen pixels a font cell
const int glyphRows = 7;
// Seven glyph rows and three blank ones at twice the size: 14 pixels of letter and 6 of gap, 20 in
// all. The caption bar and the button add 12 to that, so both are 32 high.
const int lineHeight = (glyphRows + 3) * zoom;
const int margin = 20;
const int captionHeight = lineHeight + 12;
const int buttonWidth = 88;
const int buttonHeight = lineHeight + 12;
const uint32_t backgroundColour = 0xFFD4D0C8;
const uint32_t captionColour = 0xFF2A3F6A;
const uint32_t textColour = 0xFF000000;
const uint32_t lightColour = 0xFFFFFFFF;
const uint32_t shadowColour = 0xFF808080;

// Lives on messageBox's stack, and its address is the listeners' data pointer, so it must neither
// move nor go away before closeBox has destroyed the proxies.
struct Box {
    wl_surface* surface;
    xdg_surface* shellSurface;
    xdg_toplevel* toplevel;
    zxdg_toplevel_decoration_v1* decoration;
    wl_buffer* buffer;
    uint32_t* pixels;
    // The mapping's own length, kept because width and height may already hold a new size by the
    // time the old mapping is unmapped.
    size_t bytes;
    int width;
    int height;
    // The size last proposed by the toplevel's configure. It takes effect only in
    // boxSurfaceConfigure, and 0 leaves the choice to us.
    int pendingWidth;
    int pendingHeight;
    bool configured;
    bool drawnOnce;
    bool dismissed;
    // Set when a press began on the button. It selects the sunken look and decides whether the
    // release counts as a click.
    bool buttonPressed;
    std::string caption;
    std::vector<std::string> lines;
    // Written by draw and read by onButton, so the clickable area follows the size last drawn.
    int buttonX;
    int buttonY;
};

// Points at the box while messageBox's loop runs and is null otherwise. The input functions reach
// the box through it, and a second box is refused while it is set.
Box* openBox = nullptr;

// Starts with one line, so empty text still gives one empty line, and a trailing newline gives an
// empty last one: "a\n" becomes "a" and "".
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

// The few characters of the program's messages that its font has no design for, in the same
// layout (a header row, then seven rows of eight cells).
const char apostrophe[] = "18000000" "10000000" "10000000" "00000000" "00000000" "00000000" "00000000" "00000000";
const char exclamation[] = "18000000" "10000000" "10000000" "10000000" "10000000" "00000000" "10000000" "00000000";

// The glyph of a code, or null: the placeholders of undesigned codes are drawn as a blank.
const char* glyphOf(unsigned char code) {
    // The index is checked before the table is read, and an entry of any other length counts as
    // having no design.
    if (code < fontEntries && std::strlen(FontTable[code]) == static_cast<size_t>(glyphLength)) {
        return FontTable[code];
    }
    return code == '\'' ? apostrophe : code == '!' ? exclamation : nullptr;
}

bool designed(unsigned char code) { return glyphOf(code) != nullptr; }

// The header's first digit is the width in cells. A code without a design takes 2 cells, which is
// how a space gets its room if the font has none.
int glyphWidth(unsigned char code) { return designed(code) ? glyphOf(code)[0] - '0' : 2; }

// Must advance exactly as drawText does, or centring and layout drift. One blank cell follows
// every character, the last included: an exclamation mark one cell wide counts (1 + 1) * 2 = 4
// pixels.
int textWidth(const std::string& text) {
    int width = 0;
    for (const char character : text) {
        width += (glyphWidth(static_cast<unsigned char>(character)) + 1) * zoom;
    }
    return width;
}

// Clipped to the box on all four sides, so a caller may pass coordinates outside it: x = -3 with
// width 5 writes columns 0 and 1 only. The pixels must be mapped.
void fill(Box& box, int x, int y, int width, int height, uint32_t colour) {
    for (int row = std::max(0, y); row < std::min(box.height, y + height); ++row) {
        for (int column = std::max(0, x); column < std::min(box.width, x + width); ++column) {
            box.pixels[static_cast<size_t>(row) * box.width + column] = colour;
        }
    }
}

void drawText(Box& box, int x, int y, const std::string& text, uint32_t colour) {
    for (const char character : text) {
        const unsigned char code = static_cast<unsigned char>(character);
        if (designed(code)) {
            const char* glyph = glyphOf(code);
            for (int row = 0; row < glyphRows; ++row) {
                for (int cell = 0; cell < glyphRowLength; ++cell) {
                    // Row 0 of the design is the header, hence row + 1. Each set cell becomes a 2
                    // x 2 square: row 2, cell 1 lands at x + 2, y + 4.
                    if (glyph[(row + 1) * glyphRowLength + cell] != '0') {
                        fill(box, x + cell * zoom, y + row * zoom, zoom, zoom, colour);
                    }
                }
            }
        }
        x += (glyphWidth(code) + 1) * zoom;
    }
}

// The size the content needs, before the compositor has a say. With one short line the width is
// the minimum of 240 and the height 32 + 20 + 20 + 20 + 32 + 20 = 144.
void layOut(Box& box) {
    int widest = std::max(textWidth(box.caption) + 2 * margin, buttonWidth + 2 * margin);
    for (const std::string& line : box.lines) {
        widest = std::max(widest, textWidth(line) + 2 * margin);
    }
    box.width = std::max(widest, 240);
    box.height = captionHeight + margin + static_cast<int>(box.lines.size()) * lineHeight + margin + buttonHeight +
                 margin;
}

// Nulls what it frees, so it can run again at each redraw and once more in closeBox, also after a
// makeBuffer that failed halfway.
void releaseBuffer(Box& box) {
    if (box.buffer != nullptr) {
        wl_buffer_destroy(box.buffer);
        box.buffer = nullptr;
    }
    if (box.pixels != nullptr) {
        munmap(box.pixels, box.bytes);
        box.pixels = nullptr;
    }
}

// Every draw gets a new buffer of the current size. On failure the box is left with neither buffer
// nor pixels, and the caller must not draw.
bool makeBuffer(Box& box) {
    releaseBuffer(box);
    const int stride = box.width * 4;
    box.bytes = static_cast<size_t>(stride) * box.height;
    const int fd = memfd_create("tarnive-message-box", MFD_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // A new memfd has length 0; touching the mapping without this would raise SIGBUS.
    if (ftruncate(fd, static_cast<off_t>(box.bytes)) != 0) {
        close(fd);
        return false;
    }
    void* memory = mmap(nullptr, box.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return false;
    }
    box.pixels = static_cast<uint32_t*>(memory);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(box.bytes));
    box.buffer = wl_shm_pool_create_buffer(pool, 0, box.width, box.height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive on the compositor's side, and our mapping survives
    // the closing of the descriptor, so neither is needed beyond this point.
    wl_shm_pool_destroy(pool);
    close(fd);
    return true;
}

// Repaints the whole box and commits it. Without a buffer nothing is committed and drawnOnce keeps
// its value, so a first drawing that failed is tried again at the next configure.
void draw(Box& box) {
    if (!makeBuffer(box)) {
        return;
    }
    fill(box, 0, 0, box.width, box.height, backgroundColour);
    fill(box, 0, 0, box.width, captionHeight, captionColour);
    drawText(box, margin / 2, (captionHeight - glyphRows * zoom) / 2, box.caption, lightColour);
    int y = captionHeight + margin;
    for (const std::string& line : box.lines) {
        drawText(box, margin, y, line, textColour);
        y += lineHeight;
    }
    // Derived from the current size, which the compositor may have changed: a box of 240 x 144
    // puts the button at (76, 92).
    box.buttonX = (box.width - buttonWidth) / 2;
    box.buttonY = box.height - margin - buttonHeight;
    // A raised button, sunken while pressed.
    const uint32_t topLeft = box.buttonPressed ? shadowColour : lightColour;
    const uint32_t bottomRight = box.buttonPressed ? lightColour : shadowColour;
    // Three fills, each over the last, make the one-pixel bevel: the second leaves the right
    // column and bottom row of the first, the third leaves the left column and top row of the
    // second.
    fill(box, box.buttonX, box.buttonY, buttonWidth, buttonHeight, bottomRight);
    fill(box, box.buttonX, box.buttonY, buttonWidth - 1, buttonHeight - 1, topLeft);
    fill(box, box.buttonX + 1, box.buttonY + 1, buttonWidth - 2, buttonHeight - 2, backgroundColour);
    drawText(box, box.buttonX + (buttonWidth - textWidth("OK")) / 2, box.buttonY + (buttonHeight - glyphRows * zoom) / 2,
             "OK", textColour);
    // Attach and damage are only pending state; the commit applies both together.
    wl_surface_attach(box.surface, box.buffer, 0, 0);
    wl_surface_damage(box.surface, 0, 0, box.width, box.height);
    wl_surface_commit(box.surface);
    box.drawnOnce = true;
    flush();
}

void boxToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    Box* box = static_cast<Box*>(data);
    box->pendingWidth = width;
    box->pendingHeight = height;
}

// Only raises the flag. The objects are destroyed by messageBox after its loop, not from inside
// their own event.
void boxToplevelClose(void* data, xdg_toplevel*) { static_cast<Box*>(data)->dismissed = true; }
void boxToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void boxToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener boxToplevelListener = {boxToplevelConfigure, boxToplevelClose, boxToplevelBounds,
                                                   boxToplevelCapabilities};

void boxSurfaceConfigure(void* data, xdg_surface* shellSurface, uint32_t serial) {
    // The acknowledgement has to come before the commit that answers this configure, which draw
    // makes below.
    xdg_surface_ack_configure(shellSurface, serial);
    Box* box = static_cast<Box*>(data);
    box->configured = true;
    // A size the compositor imposes (a kiosk's whole output) is taken; the box sits at its top-left.
    bool resized = false;
    if (box->pendingWidth > 0 && box->pendingHeight > 0 &&
        (box->pendingWidth != box->width || box->pendingHeight != box->height)) {
        box->width = box->pendingWidth;
        box->height = box->pendingHeight;
        resized = true;
    }
    // A configure that repeats the current size needs no new drawing, but the first one always
    // draws, since that puts the box on screen.
    if (resized || !box->drawnOnce) {
        draw(*box);
    }
}

const xdg_surface_listener boxSurfaceListener = {boxSurfaceConfigure};

void boxDecorationConfigure(void*, zxdg_toplevel_decoration_v1*, uint32_t) {}

const zxdg_toplevel_decoration_v1_listener boxDecorationListener = {boxDecorationConfigure};

// The right and bottom edges are excluded: with buttonX at 76, x counts from 76 up to but not
// including 164.
bool onButton(const Box& box, double x, double y) {
    return x >= box.buttonX && x < box.buttonX + buttonWidth && y >= box.buttonY && y < box.buttonY + buttonHeight;
}

void showBox(Box& box) {
    box.surface = wl_compositor_create_surface(compositor);
    box.shellSurface = xdg_wm_base_get_xdg_surface(wmBase, box.surface);
    xdg_surface_add_listener(box.shellSurface, &boxSurfaceListener, &box);
    box.toplevel = xdg_surface_get_toplevel(box.shellSurface);
    xdg_toplevel_add_listener(box.toplevel, &boxToplevelListener, &box);
    xdg_toplevel_set_title(box.toplevel, box.caption.c_str());
    xdg_toplevel_set_app_id(box.toplevel, "invalid.tarnive.tarnive");
    xdg_toplevel_set_min_size(box.toplevel, box.width, box.height);
    xdg_toplevel_set_max_size(box.toplevel, box.width, box.height);
    if (decorationManager != nullptr) {
        box.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(decorationManager, box.toplevel);
        zxdg_toplevel_decoration_v1_add_listener(box.decoration, &boxDecorationListener, nullptr);
        // The compositor's own title and frame, where it draws them, show the caption once more.
        zxdg_toplevel_decoration_v1_set_mode(box.decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    // Committed without a buffer on purpose: xdg_shell answers this first commit with the
    // configure that allows one to be attached. The listeners are in place by then.
    wl_surface_commit(box.surface);
    flush();
}

// The reverse of showBox, as the protocols ask: decoration before toplevel, toplevel before
// xdg_surface, and that before the wl_surface.
void closeBox(Box& box) {
    if (box.decoration != nullptr) {
        zxdg_toplevel_decoration_v1_destroy(box.decoration);
    }
    xdg_toplevel_destroy(box.toplevel);
    xdg_surface_destroy(box.shellSurface);
    wl_surface_destroy(box.surface);
    releaseBuffer(box);
    flush();
}

}  // namespace

bool messageBoxSurface(wl_surface* surface) { return openBox != nullptr && surface == openBox->surface; }

void messageBoxKey(int virtualKey) {
    if (openBox != nullptr && (virtualKey == VK_RETURN || virtualKey == VK_SPACE || virtualKey == VK_ESCAPE)) {
        openBox->dismissed = true;
    }
}

void messageBoxButton(bool pressed, double x, double y) {
    if (openBox == nullptr) {
        return;
    }
    if (pressed) {
        // A press elsewhere leaves the button unarmed, so sliding onto it and letting go does
        // nothing; nor does a release after sliding off.
        openBox->buttonPressed = onButton(*openBox, x, y);
    } else {
        openBox->dismissed = openBox->buttonPressed && onButton(*openBox, x, y);
        openBox->buttonPressed = false;
    }
    // Shows the button's new state. Before the first configure no buffer may be attached, and a
    // dismissed box needs no more drawing.
    if (!openBox->dismissed && openBox->configured) {
        draw(*openBox);
    }
}

int messageBox(HWND, LPCSTR text, LPCSTR caption, UINT) {
    const char* shownText = text != nullptr ? text : "";
    const char* shownCaption = caption != nullptr ? caption : "Error";
    std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
    std::fflush(stderr);
    // Without a connection, or when called while another box is open, the line on standard error
    // is all there is, and the answer is still IDOK.
    if (display == nullptr || compositor == nullptr || wmBase == nullptr || shm == nullptr || openBox != nullptr) {
        return IDOK;
    }
    // Zeroed, because releaseBuffer, closeBox and the configure handler all read null or 0 as "not
    // there yet".
    Box box = {};
    box.caption = shownCaption;
    box.lines = splitLines(shownText);
    layOut(box);
    showBox(box);
    openBox = &box;
    while (!box.dismissed) {
        // A stop signal is acted on here as at the message queue (the demo so far is written).
        face::safePoint();
        // A bounded wait, so that a signal caught just before it is acted on soon all the same.
        waitForEvents(100);
    }
    // Cleared before the box is torn down, so that no input function can reach a dead stack
    // object.
    openBox = nullptr;
    closeBox(box);
    return IDOK;
}

}  // namespace wayland
