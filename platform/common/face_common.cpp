// The check every platform call goes through, and the choice of backend.
#include <cstdio>
#include <cstdint>
#include <cstdlib>

#include "platform/common/call_trace.h"
#include "platform/common/demo_playback.h"
#include "platform/common/demo_recording.h"
#include "platform/common/face.h"
#include "platform/common/key_latch.h"
#include "platform/common/pass_clock.h"
#include "platform/common/screen_saver_question.h"

namespace {

const PlatformBackend* chosen = nullptr;

}  // namespace

namespace platform_backend {

void select(const PlatformBackend* backend) { chosen = backend; }

const PlatformBackend& current() {
    if (chosen == nullptr) {
        std::fputs("tarnive: no platform backend was chosen before the first platform call\n", stderr);
        std::abort();
    }
    return *chosen;
}

}  // namespace platform_backend

namespace face {

bool enter(fault_injection::Operation operation, int* callNumber) {
    // A pointer reading tells the pass clock itself, after this (GetCursorPos): the call before
    // it decides whether it begins a pass.
    if (operation != fault_injection::opGetCursorPos) {
        pass_clock::noteCall();
    }
    int number = 0;
    const bool fails = fault_injection::countCall(operation, &number);
    if (fails) {
        demo_recording::noteFailure(fault_injection::nameOf(operation), number);
        call_trace::line("%s: call %d fails as scripted", fault_injection::nameOf(operation), number);
    }
    if (callNumber != nullptr) {
        *callNumber = number;
    }
    return fails;
}

void noteRealFailure(fault_injection::Operation operation, int callNumber) {
    if (backend().live && !demo_playback::playing()) {
        demo_recording::noteFailure(fault_injection::nameOf(operation), callNumber);
    }
}

int windowNumber(HWND window) { return static_cast<int>(reinterpret_cast<uintptr_t>(window)); }

void reset() {
    fault_injection::reset();
    pass_clock::reset();
    key_latch::forgetAll();
    demo_playback::reset();
    screen_saver_question::reset();
    call_trace::setOutput(nullptr);
    resetWindows();
    resetInput();
    resetGl();
}

}  // namespace face
