// The refresh period the compositor reports for frames it presented (wp_presentation), where it
// offers the protocol: the rate of the output the window is really shown on, which the output's
// mode only approximates. One feedback is asked at a time, on a frame's commit; until one comes
// back with a period, the output mode's rate stands. (The protocol's request of that name hides
// the feedback's type name in C++, hence "struct".)
#include "platform/wayland/wayland_layer.h"
#include "presentation-time-client.h"

namespace wayland {

namespace {

wp_presentation* presentation = nullptr;
struct wp_presentation_feedback* pending = nullptr;  // asked, not yet presented or discarded
uint32_t refreshNanoseconds = 0;              // the last presented frame's period (0: unknown)

void finish(struct wp_presentation_feedback* feedback) {
    wp_presentation_feedback_destroy(feedback);
    if (pending == feedback) {
        pending = nullptr;
    }
}

void syncOutput(void*, struct wp_presentation_feedback*, wl_output*) {}

void presented(void*, struct wp_presentation_feedback* feedback, uint32_t, uint32_t, uint32_t, uint32_t refresh, uint32_t,
               uint32_t, uint32_t) {
    // 0: the compositor does not know the period (a variable or unknown rate).
    if (refresh != 0) {
        refreshNanoseconds = refresh;
    }
    finish(feedback);
}

void discarded(void*, struct wp_presentation_feedback* feedback) { finish(feedback); }

const wp_presentation_feedback_listener feedbackListener = {syncOutput, presented, discarded};

}  // namespace

void bindPresentation(wl_registry* registry, uint32_t name) {
    if (presentation == nullptr) {
        presentation = static_cast<wp_presentation*>(wl_registry_bind(registry, name, &wp_presentation_interface, 1));
    }
}

void askPresentationFeedback(wl_surface* surface) {
    if (presentation == nullptr || pending != nullptr || surface == nullptr) {
        return;
    }
    pending = wp_presentation_feedback(presentation, surface);
    wp_presentation_feedback_add_listener(pending, &feedbackListener, nullptr);
}

double presentedRefreshRate() { return refreshNanoseconds != 0 ? 1e9 / refreshNanoseconds : 0.0; }

void releasePresentation() {
    if (pending != nullptr) {
        wp_presentation_feedback_destroy(pending);
        pending = nullptr;
    }
    if (presentation != nullptr) {
        wp_presentation_destroy(presentation);
        presentation = nullptr;
    }
    refreshNanoseconds = 0;
}

}  // namespace wayland
