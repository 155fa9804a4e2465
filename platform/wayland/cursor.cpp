// The pointer's image over our windows: none while the display count is below 0, else the cursor
// theme's arrow (where a theme is installed; without one the compositor keeps its own image).
#include <wayland-cursor.h>

#include "platform/wayland/wayland_layer.h"

namespace wayland {

namespace {

bool hidden = false;
wl_pointer* lastPointer = nullptr;  // the pointer that last entered one of our windows, and when
uint32_t lastSerial = 0;
wl_cursor_theme* theme = nullptr;
wl_surface* arrowSurface = nullptr;
wl_cursor_image* arrow = nullptr;
bool themeTried = false;

void loadArrow() {
    if (themeTried || shm == nullptr) {
        return;
    }
    themeTried = true;
    theme = wl_cursor_theme_load(nullptr, 24, shm);
    wl_cursor* cursor = theme != nullptr ? wl_cursor_theme_get_cursor(theme, "left_ptr") : nullptr;
    if (cursor == nullptr || cursor->image_count == 0) {
        return;
    }
    arrow = cursor->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(arrow);
    arrowSurface = wl_compositor_create_surface(compositor);
    wl_surface_attach(arrowSurface, buffer, 0, 0);
    wl_surface_damage(arrowSurface, 0, 0, static_cast<int32_t>(arrow->width), static_cast<int32_t>(arrow->height));
    wl_surface_commit(arrowSurface);
}

}  // namespace

void applyCursor(wl_pointer* pointer, uint32_t serial) {
    lastPointer = pointer;
    lastSerial = serial;
    if (hidden) {
        wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
        return;
    }
    loadArrow();
    if (arrowSurface != nullptr) {
        wl_pointer_set_cursor(pointer, serial, arrowSurface, static_cast<int32_t>(arrow->hotspot_x),
                              static_cast<int32_t>(arrow->hotspot_y));
    }
}

void cursorCountChanged(int displayCount) {
    const bool hide = displayCount < 0;
    if (hide == hidden) {
        return;
    }
    hidden = hide;
    // While the pointer is on one of our windows, its last enter's serial still sets the image.
    if (lastPointer != nullptr) {
        applyCursor(lastPointer, lastSerial);
        flush();
    }
}

void releaseCursor() {
    if (arrowSurface != nullptr) {
        wl_surface_destroy(arrowSurface);
        arrowSurface = nullptr;
    }
    if (theme != nullptr) {
        wl_cursor_theme_destroy(theme);
        theme = nullptr;
    }
    arrow = nullptr;
    themeTried = false;
    lastPointer = nullptr;
}

void forgetCursorPointer(wl_pointer* pointer) {
    if (lastPointer == pointer) {
        lastPointer = nullptr;
    }
}

}  // namespace wayland
