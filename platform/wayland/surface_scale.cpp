// The device scale of each window's surface: the outputs it is on (wl_surface.enter and leave),
// the compositor's preferred fractional scale for it where offered, and the viewport that shows a
// fractionally scaled buffer at the window's logical size. The rule itself is device_scale's.
#include <algorithm>

#include "fractional-scale-v1-client.h"
#include "platform/wayland/device_scale.h"
#include "platform/wayland/wayland_layer.h"
#include "viewporter-client.h"

namespace wayland {

namespace {

struct SurfaceScale {
    std::vector<wl_output*> entered;      // the outputs the surface is on, as the compositor told
    wp_fractional_scale_v1* fractional;   // null where the compositor offers no fractional scale
    int preferred120;                     // its last preferred scale (0 until told)
    wp_viewport* viewport;                // null where the compositor offers no viewporter
    float applied;                        // what the surface's state says now (0: nothing set yet)
    int appliedWidth;                     // the viewport's destination with it
    int appliedHeight;
};

std::map<HWND, SurfaceScale> scales;

void surfaceEnter(void* data, wl_surface*, wl_output* output) {
    const auto entry = scales.find(static_cast<HWND>(data));
    if (entry != scales.end() && std::find(entry->second.entered.begin(), entry->second.entered.end(), output) ==
                                     entry->second.entered.end()) {
        entry->second.entered.push_back(output);
    }
}

void surfaceLeave(void* data, wl_surface*, wl_output* output) {
    const auto entry = scales.find(static_cast<HWND>(data));
    if (entry != scales.end()) {
        std::vector<wl_output*>& entered = entry->second.entered;
        entered.erase(std::remove(entered.begin(), entered.end(), output), entered.end());
    }
}

const wl_surface_listener surfaceListener = {surfaceEnter, surfaceLeave};

void preferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
    const auto entry = scales.find(static_cast<HWND>(data));
    if (entry != scales.end()) {
        entry->second.preferred120 = static_cast<int>(scale);
    }
}

const wp_fractional_scale_v1_listener fractionalListener = {preferredScale};

// The rule over one output (null: the first one, for a surface not yet on any).
float scaleOnOutput(const SurfaceScale& record, wl_output* output) {
    device_scale::Output facts = {1, record.fractional != nullptr ? record.preferred120 : 0, record.viewport != nullptr,
                                  0, 0};
    if (!outputScaleFacts(output, &facts.scale, &facts.modeWidth, &facts.logicalWidth)) {
        facts.scale = 1;
    }
    return device_scale::choose(facts);
}

}  // namespace

void watchSurfaceScale(WindowRecord& window) {
    if (scales.count(window.handle) != 0) {
        return;
    }
    SurfaceScale& record = scales[window.handle];
    record = SurfaceScale{{}, nullptr, 0, nullptr, 0.0f, 0, 0};
    wl_surface_add_listener(window.surface, &surfaceListener, window.handle);
    if (viewporter != nullptr) {
        record.viewport = wp_viewporter_get_viewport(viewporter, window.surface);
        if (fractionalScaleManager != nullptr) {
            record.fractional = wp_fractional_scale_manager_v1_get_fractional_scale(fractionalScaleManager,
                                                                                     window.surface);
            wp_fractional_scale_v1_add_listener(record.fractional, &fractionalListener, window.handle);
        }
    }
}

float surfaceDeviceScale(const WindowRecord& window) {
    const auto entry = scales.find(window.handle);
    if (entry == scales.end()) {
        return 1.0f;
    }
    const SurfaceScale& record = entry->second;
    if (record.entered.empty()) {
        return scaleOnOutput(record, nullptr);
    }
    // On several outputs at once: drawn for the densest, which the others show smaller.
    float scale = 0.0f;
    for (wl_output* output : record.entered) {
        scale = std::max(scale, scaleOnOutput(record, output));
    }
    return scale;
}

void applySurfaceScale(WindowRecord& window, float scale, int width, int height) {
    const auto entry = scales.find(window.handle);
    if (entry == scales.end()) {
        return;
    }
    SurfaceScale& record = entry->second;
    if (record.applied == scale && record.appliedWidth == width && record.appliedHeight == height) {
        return;
    }
    const bool whole = device_scale::whole(scale);
    if (whole || record.viewport == nullptr) {
        wl_surface_set_buffer_scale(window.surface, whole ? static_cast<int32_t>(scale) : 1);
        if (record.viewport != nullptr) {
            // A destination of -1 x -1 is unset: the buffer scale alone sizes the surface.
            wp_viewport_set_destination(record.viewport, -1, -1);
        }
    } else {
        wl_surface_set_buffer_scale(window.surface, 1);
        wp_viewport_set_destination(record.viewport, width, height);
    }
    record.applied = scale;
    record.appliedWidth = width;
    record.appliedHeight = height;
}

void forgetSurfaceScale(WindowRecord& window) {
    const auto entry = scales.find(window.handle);
    if (entry == scales.end()) {
        return;
    }
    if (entry->second.fractional != nullptr) {
        wp_fractional_scale_v1_destroy(entry->second.fractional);
    }
    if (entry->second.viewport != nullptr) {
        wp_viewport_destroy(entry->second.viewport);
    }
    scales.erase(entry);
}

}  // namespace wayland
