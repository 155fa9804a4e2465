// The keyboard focus handed from a window to the one that replaces it (an F-key rebuild destroys
// the window and makes the next at once), where the compositor offers xdg_activation_v1. The
// window going keeps its surface and role a moment and asks an activation token on that surface,
// with the seat and the serial of the last input event it got; the next window shown is activated
// with the token once its first frame is on the screen. The kept surface goes once the new window
// has the keyboard (and the token is done), or after a short bound. Keys pressed meanwhile reach
// the kept surface, where a press still counts (key_latch), so none falls between the two windows.
#include <string>

#include "platform/wayland/wayland_layer.h"
#include "xdg-activation-v1-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace wayland {

namespace {

// How long a replaced window's surface is kept at most: a rebuild at scale 5 under load takes a
// few hundred ms; longer, the old window would linger on the screen.
const long long keptMilliseconds = 500;

xdg_activation_v1* activation = nullptr;  // the compositor's, where it offers one

// The focus on its way: the replaced window's objects, its token, the window that takes it.
wl_surface* keptSurface = nullptr;
xdg_surface* keptShellSurface = nullptr;
xdg_toplevel* keptToplevel = nullptr;
zxdg_toplevel_decoration_v1* keptDecoration = nullptr;
long long keptUntil = 0;
xdg_activation_token_v1* token = nullptr;  // until the compositor's done
std::string tokenText;
HWND heir = nullptr;                        // the first window shown since
wl_callback* heirFrame = nullptr;           // rides on its first frame's commit
bool heirShown = false;                     // that frame is on the screen: it may be activated
bool heirActivated = false;

void settle();

void tokenDone(void*, xdg_activation_token_v1* source, const char* text) {
    tokenText = text != nullptr ? text : "";
    xdg_activation_token_v1_destroy(source);
    if (token == source) {
        token = nullptr;
    }
    settle();
}

const xdg_activation_token_v1_listener tokenListener = {tokenDone};

void heirFrameDone(void* data, wl_callback* callback, uint32_t) {
    wl_callback_destroy(callback);
    if (callback == heirFrame) {
        heirFrame = nullptr;
        heirShown = static_cast<HWND>(data) == heir;
    }
    settle();
}

const wl_callback_listener heirFrameListener = {heirFrameDone};

void forgetHeir() {
    if (heirFrame != nullptr) {
        wl_callback_destroy(heirFrame);
        heirFrame = nullptr;
    }
    heir = nullptr;
    heirShown = false;
    heirActivated = false;
}

// The replaced window's surface goes, and the focus with it wherever it still was.
void releaseKept() {
    forgetHeir();
    if (token != nullptr) {
        xdg_activation_token_v1_destroy(token);
        token = nullptr;
    }
    tokenText.clear();
    if (keptSurface == nullptr) {
        return;
    }
    if (keptDecoration != nullptr) {
        zxdg_toplevel_decoration_v1_destroy(keptDecoration);
    }
    xdg_toplevel_destroy(keptToplevel);
    xdg_surface_destroy(keptShellSurface);
    wl_surface_destroy(keptSurface);
    keptSurface = nullptr;
    keptShellSurface = nullptr;
    keptToplevel = nullptr;
    keptDecoration = nullptr;
    flush();
}

void settle() {
    if (keptSurface == nullptr) {
        return;
    }
    WindowRecord* next = heir != nullptr ? findWindow(heir) : nullptr;
    if (next != nullptr && heirShown && !heirActivated && token == nullptr && !tokenText.empty()) {
        xdg_activation_v1_activate(activation, tokenText.c_str(), next->surface);
        heirActivated = true;
        flush();
    }
    // The token stays valid only while the surface it was asked on lives: that goes once done.
    const bool focusMoved = next != nullptr && next->hasFocus && token == nullptr;
    if (focusMoved || monotonicMilliseconds() >= keptUntil) {
        releaseKept();
    }
}

}  // namespace

void bindActivation(wl_registry* registry, uint32_t name) {
    if (activation == nullptr) {
        activation =
            static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
    }
}

void releaseActivation() {
    releaseKept();
    if (activation != nullptr) {
        xdg_activation_v1_destroy(activation);
        activation = nullptr;
    }
}

bool handOverFocus(WindowRecord& window) {
    if (activation == nullptr || !window.hasFocus || window.toplevel == nullptr) {
        return false;
    }
    // A handover still on its way ends here: this window took the focus since.
    releaseKept();
    keptSurface = window.surface;
    keptShellSurface = window.shellSurface;
    keptToplevel = window.toplevel;
    keptDecoration = window.decoration;
    window.surface = nullptr;
    window.shellSurface = nullptr;
    window.toplevel = nullptr;
    window.decoration = nullptr;
    keptUntil = monotonicMilliseconds() + keptMilliseconds;
    token = xdg_activation_v1_get_activation_token(activation);
    xdg_activation_token_v1_add_listener(token, &tokenListener, nullptr);
    uint32_t serial = 0;
    if (inputSeat() != nullptr && lastInputSerial(keptSurface, &serial)) {
        xdg_activation_token_v1_set_serial(token, serial, inputSeat());
    }
    xdg_activation_token_v1_set_surface(token, keptSurface);
    xdg_activation_token_v1_commit(token);
    flush();
    return true;
}

void noteWindowShown(WindowRecord& window) {
    if (keptSurface == nullptr || (heir != nullptr && findWindow(heir) != nullptr)) {
        return;
    }
    forgetHeir();
    heir = window.handle;
    // Asked now, carried by the commit of its first frame: done once that frame is shown.
    heirFrame = wl_surface_frame(window.surface);
    wl_callback_add_listener(heirFrame, &heirFrameListener, window.handle);
}

void settleHandover() { settle(); }

}  // namespace wayland
